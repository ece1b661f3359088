// SPDX-License-Identifier: MIT
#include "platform/konsole.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Konsole, NamesAreShownWithoutControlCharacters) {
  // Each control character's neighbours stay: the first printable one after C0, the last
  // before DEL, the first after C1, and the stray bytes either side of 0x9F.
  const struct {
    std::u16string name;
    std::u16string posix;
  } faelle[] = {
      {u"a\u0001b\u001f\u0020c", u"a?b? c"},
      {u"\u001b[2Jx.brl", u"?[2Jx.brl"},
      {u"\t\r\n", u"???"},
      {u"~\u007f\u0080\u009b\u009f\u00a0", u"~????\u00a0"},
      {u"\xdc7f\xdc80\xdc9b\xdc9f\xdca0\xdcff", u"\xdc7f???\xdca0\xdcff"},
      {u"Grüße ⠁ \U0001F600.brl", u"Grüße ⠁ \U0001F600.brl"},
      {u"", u""},
  };
  for (const auto& f : faelle) {
#if defined(_WIN32)
    EXPECT_EQ(plattform::Anzeigename(f.name), f.name);
#else
    EXPECT_EQ(plattform::Anzeigename(f.name), f.posix);
#endif
  }
}

}  // namespace
