#pragma once
// Taking paths and file names apart and putting them together. Compound endings (".gz", ".bz", ".zip",
// ".bz2") count together with the extension before them: "a/b.nii.gz" has the extension ".nii.gz".
#include <string>

namespace norvid {

// Splits a name into folder (ending with "/"), base name and extension (with its dot). Always true.
bool splitFileName(const std::string& name, std::string& path, std::string& base, std::string& extension);
// With checkExists, a name that is neither file nor folder ends the process with exit code 1.
std::string getFilenameBase(const std::string& name, bool checkExists = true);
std::string getFilenameExtension(const std::string& name, bool checkExists = true);
// An existing folder is returned unchanged, otherwise the folder part, ending with "/".
std::string getFilenamePath(const std::string& name, bool checkExists = true);

// Resolves "." and ".." textually, drops empty components and a trailing "/"; "" stays "", nothing left is ".".
std::string normalizePath(const std::string& path);
std::string joinPath(const std::string& first, const std::string& second);
bool isAbsolutePath(const std::string& path);
// The current working folder, ending with "/" (empty when the system cannot report it).
std::string getCWD();
std::string absolutePath(const std::string& path);
// The path leading from the folder `base` to `target`; a relative target is returned unchanged.
std::string relativePath(const std::string& target, const std::string& base);
// Resolved by the system (links followed); throws std::runtime_error when that fails.
std::string realPath(const std::string& path);

// Full path of the running executable; empty (after a message) when it cannot be read.
std::string getFullPath();
// Folder of the running executable, normalised, ending with "/".
std::string getExecutablePath();
// Name of the running executable without folder and extension. Never ends the process.
std::string getExecutableName();

}  // namespace norvid
