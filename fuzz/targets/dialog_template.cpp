// Dialog templates, DLGTEMPLATE and DLGTEMPLATEEX, as DialogBoxIndirectParamA
// and the dialog resources hand them to the dialog manager.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "controls/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parsed = tw::controls::parseDialogTemplate(data, size);
  if (!parsed) return 0;
  // Every item, its class and its creation data came out of the bytes given.
  size_t bytes = parsed->title.size() + parsed->face.size();
  for (const auto& item : parsed->items) {
    bytes += item.creationData.size() + item.text.text.size() + item.windowClass.text.size();
    if (item.windowClass.kind == tw::controls::NameOrOrdinal::Kind::Ordinal)
      (void)tw::controls::predefinedClassName(item.windowClass.ordinal);
  }
  if (bytes > size) std::abort();
  return 0;
}
