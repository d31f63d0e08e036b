// Reading dialog templates: every field of both forms, and truncated data,
// which must fail without a read past its end (the data ends at a page
// that cannot be read).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "controls/dialog_template.h"
#include "support.h"

namespace controls_test {
namespace {

using tw::controls::NameOrOrdinal;
using tw::controls::parseDialogTemplate;

// Places bytes at the very end of a readable page, with an unreadable page after it.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(const std::vector<BYTE>& bytes) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    base_ = static_cast<BYTE*>(mmap(nullptr, page_ * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_ + page_, page_, PROT_NONE);
    data_ = base_ + page_ - bytes.size();
    // An empty vector's data() may be null, which memcpy may not be given.
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~GuardedBuffer() { munmap(base_, page_ * 2); }
  const BYTE* data() const { return data_; }

 private:
  size_t page_;
  BYTE* base_;
  BYTE* data_;
};

TemplateBuilder aboutLike() {
  TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 22, 17, 148, 79,
                    "About Tintwell", 2);
  t.item(kStaticAtom, "#107", 107, SS_ICON, 1, 6, 20, 20);
  t.item(kButtonAtom, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 99, 6, 43, 14);
  return t;
}

TEST(DialogTemplateReader, ReadsTheExtendedForm) {
  TemplateBuilder b = aboutLike();
  auto t = parseDialogTemplate(b.bytes().data(), b.bytes().size());
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->extended);
  EXPECT_EQ(t->style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(t->x, 22);
  EXPECT_EQ(t->cy, 79);
  EXPECT_EQ(t->title, "About Tintwell");
  EXPECT_TRUE(t->hasFont);
  EXPECT_EQ(t->pointSize, 8);
  EXPECT_EQ(t->face, "MS Sans Serif");
  ASSERT_EQ(t->items.size(), 2u);
  EXPECT_EQ(t->items[0].windowClass.kind, NameOrOrdinal::Kind::Ordinal);
  EXPECT_EQ(t->items[0].windowClass.ordinal, 0x0082);
  EXPECT_EQ(t->items[0].text.text, "#107");
  EXPECT_EQ(t->items[1].id, static_cast<DWORD>(IDOK));
  EXPECT_EQ(t->items[1].cx, 43);
}

TEST(DialogTemplateReader, ReadsThePlainForm) {
  // DLGTEMPLATE: style, extended style, count, rectangle; menu, class, title; then items.
  TemplateBuilder b(0, 0, 0, 0, 0, "", 0);  // used for its word writer only
  std::vector<BYTE> bytes;
  auto word = [&](WORD w) {
    bytes.push_back(static_cast<BYTE>(w));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  };
  auto dword = [&](DWORD v) {
    word(static_cast<WORD>(v));
    word(static_cast<WORD>(v >> 16));
  };
  dword(WS_POPUP | WS_CAPTION);
  dword(0);
  word(1);
  for (WORD v : {10, 20, 100, 50}) word(v);
  word(0);
  word(0);
  for (char c : std::string("Plain")) word(static_cast<WORD>(c));
  word(0);
  while (bytes.size() % 4) bytes.push_back(0);
  dword(BS_PUSHBUTTON | WS_CHILD);
  dword(0);
  for (WORD v : {5, 6, 40, 14}) word(v);
  word(IDCANCEL);
  word(0xFFFF);
  word(0x0080);
  for (char c : std::string("Cancel")) word(static_cast<WORD>(c));
  word(0);
  word(0);
  auto t = parseDialogTemplate(bytes.data(), bytes.size());
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->extended);
  EXPECT_FALSE(t->hasFont);
  EXPECT_EQ(t->title, "Plain");
  ASSERT_EQ(t->items.size(), 1u);
  EXPECT_EQ(t->items[0].id, static_cast<DWORD>(IDCANCEL));
  EXPECT_EQ(t->items[0].text.text, "Cancel");
  EXPECT_EQ(t->items[0].x, 5);
}

TEST(DialogTemplateReader, EveryTruncationFailsWithoutReadingPastTheEnd) {
  std::vector<BYTE> whole = aboutLike().bytes();
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<BYTE> cut(whole.begin(), whole.begin() + n);
    GuardedBuffer buffer(cut);
    EXPECT_FALSE(parseDialogTemplate(buffer.data(), n)) << "cut at " << n;
  }
  GuardedBuffer buffer(whole);
  EXPECT_TRUE(parseDialogTemplate(buffer.data(), whole.size()));
}

TEST(DialogTemplateReader, RefusesMalformedHeadersAndClasses) {
  std::vector<BYTE> version2 = aboutLike().bytes();
  version2[0] = 2;  // dlgVer must be 1 in the extended form
  EXPECT_FALSE(parseDialogTemplate(version2.data(), version2.size()));

  TemplateBuilder noClass(DS_SETFONT, 0, 0, 10, 10, "", 1);
  noClass.item(0, "", "x", 1, 0, 0, 0, 1, 1);  // an empty class name
  EXPECT_FALSE(parseDialogTemplate(noClass.bytes().data(), noClass.bytes().size()));
  EXPECT_FALSE(parseDialogTemplate(nullptr, 100));
}

}  // namespace
}  // namespace controls_test
