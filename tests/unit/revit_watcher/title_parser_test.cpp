#include "revit_watcher/title_parser.hpp"

#include <gtest/gtest.h>

#include "revit_watcher/watched_apps.hpp"
#include "support/row_name.hpp"

namespace vemra::revit_watcher {
namespace {

const std::vector<std::string>& revit() {
  return WATCHED_APPS[0].extensions;
}
const std::vector<std::string>& sketchup() {
  return WATCHED_APPS[1].extensions;
}

struct TitleCase {
  const char* name;
  std::string title;
  const std::vector<std::string>& (*extensions)();
  std::string expected;
};

class ParseTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ParseTitle, FindsTheDocumentName) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(parse_title(c.title, c.extensions()), c.expected) << c.title;
}

const TitleCase kWorkedExamplesCases[] = {
    {"file in brackets before the view", "Editor 2024 - [Casa Nova.rvt - Planta 1]", revit,
     "Casa Nova.rvt"},
    {"upper case extension", "Editor - [Casa.RVT - 3D]", revit, "Casa.RVT"},
    {"extra closing bracket", "Editor - [Casa.rvt]]", revit, "Casa.rvt"},
    {"spaces inside the brackets", "Editor - [ Casa.rvt ]", revit, "Casa.rvt"},
    {"space after the brackets keeps the bracket", "Editor - [Casa.rvt] ", revit, "Casa.rvt]"},
    {"name before the dash", "Casa Nova.skp - Editor", sketchup, "Casa Nova.skp"},
    {"backup after the extension", "Obra.RVT.bak - Editor", revit, "Obra.RVT.bak"},
    {"dash inside the name", "Casa-Nova.rfa - Editor", revit, "Casa-Nova.rfa"},
    {"title is the name", "Modelo.RTE", revit, "Modelo.RTE"},
    {"no document in the brackets", "Editor 2024 - [Início]", revit, "Editor 2024 - [Início]"},
    {"view before the name", "Editor - [Planta - Casa.rvt]", revit, "Editor - [Planta - Casa.rvt]"},
    {"two bracket pairs", "Editor [Vista] - [Casa.rvt]", revit, "Editor [Vista] - [Casa.rvt]"},
    {"other tools extension", "Casa.rvt - Editor", sketchup, "Casa.rvt - Editor"},
    {"en dash is not the separator", "Casa.skp \u2013 Editor", sketchup, "Casa.skp \u2013 Editor"},
    {"leading dash", " - Casa.rvt", revit, "- Casa.rvt"},
};

INSTANTIATE_TEST_SUITE_P(WorkedExamples, ParseTitle, ::testing::ValuesIn(kWorkedExamplesCases),
                         vemra::testing::RowName{});

const TitleCase kEdgeCasesCases[] = {
    {"unicode spaces around a page name", "\u00A0 Editor - Página inicial \u3000", revit,
     "Editor - Página inicial"},
    {"empty title", "", revit, ""},
    {"family file alone", "Casa.RFA", revit, "Casa.RFA"},
    {"template backup", "x.rte.old - Editor", revit, "x.rte.old"},
    {"longer extension counts", "a.skpx - Editor", sketchup, "a.skpx"},
    {"name before a bracketed view", "Casa.rvt - [Vista]", revit, "Casa.rvt"},
    {"unicode spaces inside the brackets", "Editor - [\u2003Casa.rvt\u2003]", revit, "Casa.rvt"},
    {"bracket never closed", "Editor - [Casa.rvt", revit, "Casa.rvt"},
    {"empty brackets", "Editor - []", revit, "Editor - []"},
    {"dash without spaces", "Casa.rvt-Editor", revit, "Casa.rvt-Editor"},
    // The extension is tested on the lower-cased text, so letters that only
    // fold outside ASCII count too (U+212A KELVIN SIGN folds to "k").
    {"extension folding outside ascii", "Casa.S\u212AP - Editor", sketchup, "Casa.S\u212AP"},
};

INSTANTIATE_TEST_SUITE_P(EdgeCases, ParseTitle, ::testing::ValuesIn(kEdgeCasesCases),
                         vemra::testing::RowName{});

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
