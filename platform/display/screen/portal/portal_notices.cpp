#include "display/screen/portal/portal_notices.h"

namespace tw::display::screen::portal {

namespace {

constexpr const char* kAsksAgain = "\n\nThe next pick asks again.";

}  // namespace

std::string refusalNotice(bool screenshot, PortalSource::Answer answer, bool atOnce) {
  using Answer = PortalSource::Answer;
  std::string text;
  if (answer == Answer::Ended) {
    text = "The desktop ended the screen share, so Tintwell\n"
           "no longer sees the screen and shows no colour.";
  } else if (answer == Answer::Unanswered) {
    text = screenshot ? "The desktop's question whether Tintwell may take\n"
                        "screenshots was not answered in time (the portal\n"
                        "waits about 25 seconds), so nothing was picked."
                      : "The desktop's question to share the screen with\n"
                        "Tintwell was not answered within " +
                            std::to_string(kChooserWaitMs / 60000) +
                            " minutes, so\n"
                            "Tintwell withdrew it and nothing was picked.";
  } else if (!atOnce) {
    text = screenshot ? "The desktop answered that Tintwell may not take\n"
                        "screenshots, so it shows no colour of the screen."
                      : "The desktop answered that the screen is not\n"
                        "shared with Tintwell, so it shows no colour of it.";
  } else if (screenshot) {
    // No dialog was shown: the portal cancelled the shot itself.
    text = "The desktop cancelled the screenshot Tintwell asked\n"
           "for without asking you, so nothing was picked.\n"
           "KDE Plasma's portal does so when the Pictures folder\n"
           "is missing: create it (~/Pictures).";
  } else {
    text = "The desktop declined to share the screen without\n"
           "asking you, so nothing was picked. Its portal may\n"
           "lack the parts that draw its question: on KDE Plasma,\n"
           "install qml-module-org-kde-kirigami2,\n"
           "qml-module-qtquick-layouts, qml-module-qtquick-controls2,\n"
           "qml-module-org-kde-pipewire and plasma-workspace\n"
           "(its screen chooser needs all of them).";
  }
  return text + kAsksAgain;
}

std::string failureNotice(const std::string& why) {
  return "Tintwell cannot read the screen through the desktop\n"
         "portal, so a pick reads no colour and the magnifier\n"
         "stays empty. The portal answered:\n" +
         why;
}

}  // namespace tw::display::screen::portal
