#include "kernel/values/ShortString.h"

#include <gtest/gtest.h>

namespace {

// A default string view has no data pointer: emptying a field with it must
// copy nothing (a null source is undefined even for no bytes).
TEST(ShortString, VueParDefautVideLeChampSansCopierDepuisNul) {
  TShortString<3> code{};
  code = "ADM";
  code = std::string_view();
  EXPECT_EQ(code.Longueur, 0);
  EXPECT_EQ(code.Chaine(), "");
  EXPECT_EQ(code.Octets[0], '\0');
}

}  // namespace
