#pragma once
// File and folder tests, creation, removal, copies, sizes and listings. Paths are byte strings with "/".
#include <cstddef>
#include <string>
#include <vector>

namespace norvid {

// True when the path can be opened for reading (a readable folder passes too).
bool fileExists(const std::string& name);
// True when the path (links followed) is a regular file that can be opened for reading: what a check for a
// written result wants, where a folder or a device of that name must not count.
bool regularFileExists(const std::string& name);
// True when the path (links followed) is a folder; one trailing "/" is ignored.
bool directoryExists(const std::string& name);
// True when the path exists, whatever its kind.
bool pathExists(const std::string& name);
// True when the entry itself (links not followed) is a symbolic link.
bool isSymbolicLink(const std::string& path);

// Creates one folder level with mode 0777 unless it can already be opened; always true.
bool createDir(const std::string& folder);
// Removes the folder and everything below it; a missing folder ends the process with exit code 1.
bool deleteDir(const std::string& folder);
// Removes an empty folder; true when that succeeded.
bool removeEmptyDir(const std::string& folder);
// Creates the symbolic link `link` pointing to `file`; a missing file ends the process with exit code 1.
bool makeSymbolicLink(const std::string& file, const std::string& link);

// Writes all `size` bytes to the descriptor, again after an interrupted call; false with errno set when a
// write fails (ENOSPC when the system takes no byte).
bool writeAll(int fd, const char* data, std::size_t size);
// Copies every byte from `in` to `out`; false with errno set on a read or write error, `readFailed` then
// set when it was the read.
bool copyBytes(int in, int out, bool* readFailed = nullptr);
// Copies one file byte for byte; true only when every byte was read and written.
bool copyFile(const std::string& source, const std::string& destination);
// Copies a folder tree; true when the destination folder exists afterwards.
bool copyDir(const std::string& source, const std::string& destination);
// Copies a text file without its carriage returns; refuses an existing destination.
void createFile(const std::string& source, const std::string& destination);
// Writes a carriage-return-free copy with a unique name into outputFolder and returns that name.
std::string dos2unix(const std::string& file, const std::string& outputFolder);

// Size of a file in bytes; 0 when it cannot be opened.
std::size_t getFileSize(const std::string& file);
// Sum of the sizes of the entries of the current folder (not recursive).
std::size_t getFolderSize();

// Every entry except ".", ".." and "~", sorted by byte value; with fullPath prefixed by the folder.
std::vector<std::string> filesInDirectory(const std::string& folder, bool fullPath = true);
// The sub-folders, in directory order; nested ones before the folder holding them when recursive.
std::vector<std::string> subdirectoriesInDirectory(const std::string& folder, bool recursive = false,
                                                   bool fullPath = false);
std::vector<std::string> subdirectoriesInDirectoryRecursive(const std::string& folder, bool fullPath = false);
// Full paths of the files whose extension equals `extension` (with its dot) and whose path holds `filter`.
std::vector<std::string> filesWithExtension(const std::string& folder, const std::string& filter = "",
                                            const std::string& extension = "", bool recursive = false);
// A new, empty per-run folder under $HOME/.norvidTemp/, ending with "/". When the program ends normally
// (return from main or exit), the folder is removed if it holds nothing but empty folders.
std::string createTemporaryDirectory();

}  // namespace norvid
