#pragma once
// Files that hold the user's secrets (the saved accounts and their key) under ~/.quarn: read
// without trusting what lies at the path, written whole with owner-only modes.
//
// Index:
//   PrivateRead / read_private_file()   - a bounded read of a regular file, its mode tightened
//   tighten_private_dir()               - a folder of ours without the group's and others' bits
//   make_private_dir()                  - the folder made (0700) or tightened, before a write
//   replace_private_file()              - a new 0600 file renamed over the path
//   keep_aside()                        - "<path>.bad-<unix ms>", for a file we will not read
//
// Whoever can write the folder (a synced or shared one) may leave a FIFO, a device, a symlink
// to /dev/zero or a huge file at the path: a read never blocks (O_NONBLOCK, regular files
// only, after following a symlink) and never takes more than its cap.
//
// Modes are repaired only on what really lies at the path, never through a symlink (a link to
// another of the user's files, a ~/.quarn that links to a shared folder), and only the group's
// and others' bits are taken away: a file or folder the owner made read-only stays so.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quarndesk::api::private_file {

struct PrivateRead {
  enum class Kind {
    Missing,     // nothing at the path
    Text,        // the whole content is in `text`
    Damaged,     // not a regular file, or larger than the cap: keep it aside, never read it
    Foreign,     // a regular file owned by another user (not read)
    Unreadable,  // the system refused to open or read it
  };
  Kind kind = Kind::Missing;
  std::string text;    // Text
  std::string reason;  // every kind but Missing and Text
};

// Opens without blocking and reads at most `cap` bytes. A file of ours (not a symlink) that the
// group or others may access loses those bits before it is read.
PrivateRead read_private_file(const std::string& path, size_t cap);

// Takes the group's and others' bits from the folder when it is ours. Nothing else is changed
// (a missing folder, a symlink, one of another user).
void tighten_private_dir(const std::string& dir);

// Makes the folder with its missing parents; one made here is 0700, one that was there is
// tightened as above (a read-only one stays read-only, and the write into it then fails).
// The error is the system's text.
base::Status make_private_dir(const std::string& dir);

// Writes the text to a new file (0600) beside `path`, syncs it and renames it over `path`, so a
// failed write leaves the old file as it was; a symlink at the path is replaced, not followed.
// The error is the system's text.
base::Status replace_private_file(const std::string& path, std::string_view text);

// Renames whatever is at `path` to "<path>.bad-<unix ms>" (a symlink itself, not its target).
base::Status keep_aside(const std::string& path);

// Syncs a folder so that a rename inside it lasts.
void sync_dir(const std::string& dir);

}  // namespace quarndesk::api::private_file
