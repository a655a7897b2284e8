#include "revit_watcher/title_parser.hpp"

#include <gtest/gtest.h>

#include "revit_watcher/watched_apps.hpp"

namespace vemra::revit_watcher {
namespace {

const std::vector<std::string>& revit() {
  return WATCHED_APPS[0].extensions;
}
const std::vector<std::string>& sketchup() {
  return WATCHED_APPS[1].extensions;
}

struct TitleCase {
  std::string title;
  const std::vector<std::string>& (*extensions)();
  std::string expected;
};

TEST(ParseTitle, WorkedExamples) {
  const TitleCase cases[] = {
      {"Editor 2024 - [Casa Nova.rvt - Planta 1]", revit, "Casa Nova.rvt"},
      {"Editor - [Casa.RVT - 3D]", revit, "Casa.RVT"},
      {"Editor - [Casa.rvt]]", revit, "Casa.rvt"},
      {"Editor - [ Casa.rvt ]", revit, "Casa.rvt"},
      {"Editor - [Casa.rvt] ", revit, "Casa.rvt]"},
      {"Casa Nova.skp - Editor", sketchup, "Casa Nova.skp"},
      {"Obra.RVT.bak - Editor", revit, "Obra.RVT.bak"},
      {"Casa-Nova.rfa - Editor", revit, "Casa-Nova.rfa"},
      {"Modelo.RTE", revit, "Modelo.RTE"},
      {"Editor 2024 - [Início]", revit, "Editor 2024 - [Início]"},
      {"Editor - [Planta - Casa.rvt]", revit, "Editor - [Planta - Casa.rvt]"},
      {"Editor [Vista] - [Casa.rvt]", revit, "Editor [Vista] - [Casa.rvt]"},
      {"Casa.rvt - Editor", sketchup, "Casa.rvt - Editor"},
      {"Casa.skp \u2013 Editor", sketchup, "Casa.skp \u2013 Editor"},
      {" - Casa.rvt", revit, "- Casa.rvt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_title(c.title, c.extensions()), c.expected) << c.title;
  }
}

TEST(ParseTitle, EdgeCases) {
  const TitleCase cases[] = {
      {"\u00A0 Editor - Página inicial \u3000", revit, "Editor - Página inicial"},
      {"", revit, ""},
      {"Casa.RFA", revit, "Casa.RFA"},
      {"x.rte.old - Editor", revit, "x.rte.old"},
      {"a.skpx - Editor", sketchup, "a.skpx"},
      {"Casa.rvt - [Vista]", revit, "Casa.rvt"},
      {"Editor - [\u2003Casa.rvt\u2003]", revit, "Casa.rvt"},
      {"Editor - [Casa.rvt", revit, "Casa.rvt"},
      {"Editor - []", revit, "Editor - []"},
      {"Casa.rvt-Editor", revit, "Casa.rvt-Editor"},
      // The extension is tested on the lower-cased text, so letters that only
      // fold outside ASCII count too (U+212A KELVIN SIGN folds to "k").
      {"Casa.S\u212AP - Editor", sketchup, "Casa.S\u212AP"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_title(c.title, c.extensions()), c.expected) << c.title;
  }
}

TEST(HasExt, FindsAnyExtensionAnywhereInAnyCase) {
  EXPECT_TRUE(has_ext("obra.rvt.bak", revit()));
  EXPECT_TRUE(has_ext("casa.rvt backup", revit()));
  EXPECT_TRUE(has_ext("PLANTA.RFA", revit()));
  EXPECT_FALSE(has_ext("casa.skp", revit()));
  EXPECT_FALSE(has_ext("casa rvt", revit()));
  EXPECT_FALSE(has_ext("casa.rvt", {}));
}

}  // namespace
}  // namespace vemra::revit_watcher
