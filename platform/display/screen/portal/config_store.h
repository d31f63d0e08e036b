// The ScreenCast portal's restore token, kept in the user's config folder
// ($XDG_CONFIG_HOME/tintwell, else ~/.config/tintwell) so that the desktop
// asks the user once, not at every start. The token lets any program of
// this user restart the same screen share, so the file is the user's alone
// (mode 600) and is replaced atomically: a crash leaves the old token or
// the new one, never a torn one.
#pragma once

#include <optional>
#include <string>

namespace tw::display::screen::portal {

// The folder, or empty when neither variable gives an absolute path.
std::string configFolder();

// A token the portal may send back: printable ASCII without spaces, at
// most 512 bytes.
bool tokenAllowed(const std::string& token);

// The token stored in folder, if a valid one is there.
std::optional<std::string> loadRestoreToken(const std::string& folder);

// Stores token in folder (made mode 700 if missing). False on any failure,
// with nothing changed.
bool saveRestoreToken(const std::string& folder, const std::string& token);

// Forgets a token the portal refused.
void clearRestoreToken(const std::string& folder);

}  // namespace tw::display::screen::portal
