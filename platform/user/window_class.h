// Window classes: what RegisterClassExA records and windows are made from.
#pragma once

#include <memory>
#include <string>

#include "winapi.h"

namespace tw::user {

struct WindowClass {
  ATOM atom = 0;
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  // The menu: a resource number, or a name kept here.
  bool menuIsNumber = false;
  WORD menuNumber = 0;
  std::string menuName;
  int windows = 0;  // live windows of this class; it cannot go while any lives
};

// By name (case-insensitive, as Win32 compares class names) or by an atom
// given as MAKEINTATOM. Null when no such class exists.
std::shared_ptr<WindowClass> findClass(LPCSTR name);

}  // namespace tw::user
