#include "Appdatafolderutil.h"

namespace {

// A folder the elevated programs may use: really a folder, not redirected, and made by an
// administrator or this account (another user who made it could change its access list or put a
// link inside).
bool trustworthy(const FolderFacts& f) {
  const bool ownOwner = f.owner == FolderOwner::administrators || f.owner == FolderOwner::system ||
                        f.owner == FolderOwner::processUser;
  return f.present && f.folder && !f.reparsePoint && ownOwner;
}

}  // namespace

AppDataFolderState classifyAppDataFolders(const FolderFacts& maker, const FolderFacts& program) {
  if (!maker.present) return AppDataFolderState::makerAbsent;
  if (!trustworthy(maker)) return AppDataFolderState::untrusted;
  if (!program.present) return AppDataFolderState::absent;
  return trustworthy(program) ? AppDataFolderState::trusted : AppDataFolderState::untrusted;
}
