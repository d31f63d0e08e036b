#include "controls/file_paths.h"

#include <cctype>
#include <cstring>

#include "kernel/utf8.h"

namespace tw::controls {

std::vector<FileType> parseFilter(const char* filter) {
  std::vector<FileType> types;
  if (!filter) return types;
  const char* p = filter;
  while (*p) {
    FileType t;
    t.description = p;
    p += std::strlen(p) + 1;
    if (!*p) break;
    std::string patterns = p;
    p += std::strlen(p) + 1;
    size_t start = 0;
    while (start <= patterns.size()) {
      size_t end = patterns.find(';', start);
      if (end == std::string::npos) end = patterns.size();
      std::string one = patterns.substr(start, end - start);
      while (!one.empty() && one.front() == ' ') one.erase(one.begin());
      while (!one.empty() && one.back() == ' ') one.pop_back();
      if (!one.empty()) t.patterns.push_back(one);
      start = end + 1;
    }
    types.push_back(std::move(t));
  }
  return types;
}

static bool matchFrom(const char* n, const char* p) {
  for (;;) {
    if (*p == '\0') return *n == '\0';
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return true;
      // Each try starts a character further: a '?' takes a whole one.
      for (; *n; n += utf8::decode(n, std::strlen(n)).length)
        if (matchFrom(n, p)) return true;
      return false;
    }
    if (*n == '\0') return false;
    if (*p == '?') {
      ++p;
      n += utf8::decode(n, std::strlen(n)).length;
      continue;
    }
    if (std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*n))) return false;
    ++p;
    ++n;
  }
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  return matchFrom(name.c_str(), pattern.c_str());
}

bool matchesAny(const std::string& name, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  for (const std::string& p : patterns)
    if (matchesPattern(name, p)) return true;
  return false;
}

bool hasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string folderPart(const std::string& path) {
  size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return {};
  if (cut == 0) return "/";
  return path.substr(0, cut);
}

std::string namePart(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string combinePath(const std::string& folder, const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  if (!n.empty() && n[0] == '/') return n;
  if (folder.empty()) return n;
  if (folder.back() == '/') return folder + n;
  return folder + "/" + n;
}

bool hasExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

}  // namespace tw::controls
