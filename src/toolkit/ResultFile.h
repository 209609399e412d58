#pragma once
// Result files written whole or not at all: the bytes go to a temporary name in the target's folder, are
// flushed to the disk, and only then renamed over the target. A reader therefore sees the old file or the
// complete new one, never a cut-short one, even when the writer is killed or the disk fills up.
#include <string>

namespace norvid {

// Writes `content` as the file `path`. False when any step fails (no space, short write, failed flush,
// close or rename); `problem` then names the file and gives the system's reason, e.g.
// "cannot write '/out/a.yaml': No space left on device", no temporary is left behind and an earlier
// file of that name is unchanged.
bool writeResultFile(const std::string& path, const std::string& content, std::string& problem);

// Copies the file `source` to `destination` the same way. A source that cannot be read, or that is the
// destination itself, is a failure too.
bool copyResultFile(const std::string& source, const std::string& destination, std::string& problem);

// True for the names (without their folder) this writer gives its temporaries: what a killed writer leaves.
// They start with "." and end with ".part-" and a suffix, so that no listing by name or extension takes
// them for a result.
bool isTemporaryResultName(const std::string& name);

// Removes the temporaries of killed writers from `folder` (not recursive); the caller must hold the
// folder's lock, so that no running writer's temporary is taken. Returns the number removed.
int removeTemporaryResultFiles(const std::string& folder);

}  // namespace norvid
