// The pieces of the file dialogs that are rules rather than windows: the
// filter list, wildcard patterns and paths as the dialog combines them.
// Paths use '/' between folders; a name the user types may use '\' too.
#pragma once

#include <string>
#include <vector>

namespace tw::controls {

struct FileType {
  std::string description;
  std::vector<std::string> patterns;  // "*.bmp", from "*.bmp;*.dib"
};

// Reads description/pattern pairs up to the double NUL. A description
// without its pattern ends the list.
std::vector<FileType> parseFilter(const char* filter);

// Whether name matches the wildcard pattern ('*' and '?'), ignoring case.
// "*.*" matches every name, with or without a dot, as on Windows.
bool matchesPattern(const std::string& name, const std::string& pattern);
bool matchesAny(const std::string& name, const std::vector<std::string>& patterns);

bool hasWildcards(const std::string& s);

// The folder part (without the last separator) and the name part of a path;
// the folder is empty for a bare name and "/" for a name in the root.
std::string folderPart(const std::string& path);
std::string namePart(const std::string& path);

// name taken in folder: an absolute name stands alone. Backslashes become '/'.
std::string combinePath(const std::string& folder, const std::string& name);

// Whether the name part carries an extension (a '.' that is not its first
// character... nor its last).
bool hasExtension(const std::string& name);

}  // namespace tw::controls
