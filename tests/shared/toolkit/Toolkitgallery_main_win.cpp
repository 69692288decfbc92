// The toolkit gallery as a program: shows every control until its window is closed.
#include "Guiapplication.h"
#include "Toolkitgallery.h"

int main() {
  Application& app = application();
  app.setTitle(u"Toolkit gallery");
  Form form;
  app.setMainForm(&form);
  form.setPosition(FormPosition::screenCentre);
  ToolkitGallery g = buildToolkitGallery(form);
  // A click on the title bar's right end closes it (the strip takes the rest).
  g.strip->setWidth(kGalleryWidth - 40);
  g.strip->onDoubleClick = [&] { form.close(); };
  return app.run([&] { form.show(); });
}
