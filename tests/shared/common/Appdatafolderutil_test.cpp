/*
 * Tests classifyAppDataFolders as a pure function of two FolderFacts values, one for the maker
 * folder and one for the program folder, with no file system involved. Each table row gives both
 * sets of facts and the expected state.
 */
#include "Appdatafolderutil.h"

#include <gtest/gtest.h>

namespace {

using State = AppDataFolderState;
using Owner = FolderOwner;

// All-default facts stand for an absent folder. The folder and file helpers set the first flag,
// and use the second flag to tell a folder from a file; the third flag is the reparse flag.
FolderFacts missing() { return {}; }
FolderFacts folder(Owner owner, bool reparse = false) { return {true, true, reparse, owner}; }
FolderFacts file(Owner owner) { return {true, false, false, owner}; }

// The rows show these rules. An absent maker gives makerAbsent. A maker that is a file, a reparse
// point, or owned by another or unknown account is untrusted, even when the program folder is
// missing. With a sound maker, a missing program folder gives absent. A program folder that is a
// reparse point, a file or another user's is untrusted.
TEST(Appdatafolderutil, ClassifiesTheMakerAndProgramFolders) {
  struct Case {
    const char* what;
    FolderFacts maker, program;
    State state;
  } cases[] = {
      {"nothing there yet", missing(), missing(), State::makerAbsent},
      {"made by the suite", folder(Owner::administrators), folder(Owner::administrators), State::trusted},
      {"made by SYSTEM", folder(Owner::system), folder(Owner::system), State::trusted},
      {"made by this account", folder(Owner::processUser), folder(Owner::administrators), State::trusted},
      {"program folder not yet made", folder(Owner::administrators), missing(), State::absent},
      // Someone else made NUVANT first: nothing inside is ours, whatever it looks like.
      {"maker owned by another user", folder(Owner::other), folder(Owner::administrators), State::untrusted},
      {"maker owned by another, program missing", folder(Owner::other), missing(), State::untrusted},
      {"maker owner unreadable", folder(Owner::unknown), missing(), State::untrusted},
      {"maker a junction", folder(Owner::administrators, true), folder(Owner::administrators),
       State::untrusted},
      {"maker a file", file(Owner::administrators), missing(), State::untrusted},
      {"maker there but unknown", {true, false, false, Owner::unknown}, missing(), State::untrusted},
      // A junction in place of the program folder would send every write elsewhere.
      {"program a junction", folder(Owner::system), folder(Owner::administrators, true), State::untrusted},
      {"program owned by another user", folder(Owner::system), folder(Owner::other), State::untrusted},
      {"program a file", folder(Owner::system), file(Owner::system), State::untrusted},
  };
  // The what text is streamed into each expectation, so a failure names its row.
  for (const Case& c : cases) {
    EXPECT_EQ(classifyAppDataFolders(c.maker, c.program), c.state) << c.what;
  }
}

}  // namespace
