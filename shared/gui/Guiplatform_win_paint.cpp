// Drawing of windowless elements with GDI: fills, rounded rectangles, text, pictures with alpha
// (AlphaBlend of premultiplied 32-bit bitmaps) and the images' own bitmaps.
#include <cstring>

#include "Guiform.h"
#include "Guipaint.h"
#include "Guiplatform_win.h"

// Owns one GDI bitmap made from a Picture and deletes it when the last shared owner goes.
struct NativePicture {
  HBITMAP bitmap = nullptr;
  ~NativePicture() {
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
};

namespace {

HBITMAP makePictureBitmap(const Picture& picture, bool keyed) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.width();
  // A negative height makes the section top-down, so the first pixel row is the top row.
  info.bmiHeader.biHeight = -picture.height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  const std::vector<uint8_t>& pixels = picture.pixels(keyed);
  // The picture's bytes are copied straight into the 32-bit section. AlphaBlend later reads them
  // as premultiplied pixels.
  std::memcpy(bits, pixels.data(), pixels.size());
  return bitmap;
}

class GdiPainter : public Painter {
 public:
  // source_ is a memory DC that only holds picture bitmaps while they are blended. Transparent
  // mode keeps text from filling its background.
  explicit GdiPainter(HDC dc) : dc_(dc), source_(CreateCompatibleDC(dc)) {
    SetBkMode(dc_, TRANSPARENT);
    SetStretchBltMode(dc_, COLORONCOLOR);
  }
  ~GdiPainter() override {
    // Clip and origin are reset because setView changed them on the caller's DC.
    SelectClipRgn(dc_, nullptr);
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    DeleteDC(source_);
  }

  void setView(Point origin, const Rect& clip) override {
    // The origin moves drawing only; the clip below stays in unmoved client pixels.
    SetViewportOrgEx(dc_, origin.x, origin.y, nullptr);
    // Regions are in device pixels, which are the form's client pixels here.
    HRGN region = CreateRectRgn(clip.left, clip.top, clip.right(), clip.bottom());
    SelectClipRgn(dc_, region);
    // SelectClipRgn copies the region, so it can be deleted at once.
    DeleteObject(region);
  }

  void fillRect(const Rect& r, Colour colour) override {
    if (r.empty()) return;
    const RECT rc{r.left, r.top, r.right(), r.bottom()};
    FillRect(dc_, &rc, solidBrush(colour));
  }

  void roundRect(const Rect& r, int ellipse, Colour pen, int penWidth, bool filled, Colour brush) override {
    if (r.empty()) return;
    HGDIOBJ oldPen =
        SelectObject(dc_, penWidth > 0 ? HGDIOBJ(solidPen(pen, penWidth)) : GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc_, filled ? HGDIOBJ(solidBrush(brush)) : GetStockObject(NULL_BRUSH));
    // Without a pen GDI leaves out the right and bottom edges.
    const int grow = penWidth > 0 ? 0 : 1;
    RoundRect(dc_, r.left, r.top, r.right() + grow, r.bottom() + grow, ellipse, ellipse);
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
  }

  void drawText(const Rect& box, std::u16string_view text, const Font& font, TextAlign align,
                bool wrap) override {
    HGDIOBJ old = SelectObject(dc_, fontHandle(font));
    SetTextColor(dc_, font.colour);
    RECT rc{box.left, box.top, box.right(), box.bottom()};
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS | DT_NOCLIP;
    if (wrap) flags |= DT_WORDBREAK;
    if (align == TextAlign::centre) flags |= DT_CENTER;
    if (align == TextAlign::right) flags |= DT_RIGHT;
    DrawTextW(dc_, reinterpret_cast<const wchar_t*>(text.data()), int(text.size()), &rc, flags);
    SelectObject(dc_, old);
  }

  void drawPicture(const Picture& picture, const Rect& dest, bool keyed) override {
    if (picture.empty() || dest.empty()) return;
    // The bitmap is cached on the picture, one for each keyed choice, and made on first draw. When
    // making it fails, the picture is skipped.
    std::shared_ptr<NativePicture>& native = picture.native(keyed);
    if (!native) {
      native = std::make_shared<NativePicture>();
      native->bitmap = makePictureBitmap(picture, keyed);
    }
    if (native->bitmap == nullptr) return;
    HGDIOBJ old = SelectObject(source_, native->bitmap);
    // A constant alpha of 255 with AC_SRC_ALPHA blends by each pixel's own alpha only.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc_, dest.left, dest.top, dest.width, dest.height, source_, 0, 0, picture.width(),
               picture.height(), blend);
    SelectObject(source_, old);
  }

  void drawCanvas(CanvasBitmap& canvas, const Rect& dest, bool keyed) override {
    if (dest.empty() || canvas.width() == 0 || canvas.height() == 0) return;
    HDC source = canvasDc(canvas);
    const int w = canvas.width(), h = canvas.height();
    if (keyed) {
      // The canvas's bottom-left pixel is the colour treated as transparent.
      GdiTransparentBlt(dc_, dest.left, dest.top, dest.width, dest.height, source, 0, 0, w, h,
                     canvas.pixel(0, h - 1));
    } else if (dest.width == w && dest.height == h) {
      // At equal size a plain copy is enough; any other size is stretched.
      BitBlt(dc_, dest.left, dest.top, w, h, source, 0, 0, SRCCOPY);
    } else {
      StretchBlt(dc_, dest.left, dest.top, dest.width, dest.height, source, 0, 0, w, h, SRCCOPY);
    }
  }

 private:
  HDC dc_;
  HDC source_;
};

}  // namespace

void paintFormArea(Form& form, HDC dc, const Rect& area) {
  // The painter lasts for this one paint, and its destructor resets the DC's clip and origin.
  GdiPainter painter(dc);
  form.paintClient(painter, area);
}
