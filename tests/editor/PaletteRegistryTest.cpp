// The palettes' name registries as the first editor instance fills them.
#include "editor/engine_ext/PaletteRegistries.h"
#include "editor/interface/EditorInterface.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/TypeMap.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/Instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Tvr::Test
{
namespace
{
std::vector<std::string> Names(const NameRegistryView& view)
{
    return std::vector<std::string>(view.names, view.names + view.count);
}

uint32_t TypeOf(const NameRegistryView& view, const char* name)
{
    for (int32_t i = 0; i < view.count; ++i)
    {
        if (std::strcmp(view.names[i], name) == 0)
        {
            return view.typeIdentifiers[i];
        }
    }
    return 0;
}

constexpr uint32_t Id(const char (&letters)[5])
{
    return static_cast<uint32_t>(MakeTypeID(letters));
}
} // namespace

TEST(PaletteRegistryTest, FirstInstanceFillsBothRegistriesOnceSortedByName)
{
    for (int round = 0; round < 2; ++round)
    {
        Handle<AppRoot> root = GetEditorRoot(true);
        ASSERT_TRUE(root.Valid());
        ReleaseInstance(root);
        AppRoot::DeleteInstance(0);
    }
    const NameRegistryView actions = GetSortedActionNameRegistry();
    const NameRegistryView components = GetSortedComponentNameRegistry();
    const std::vector<std::string> actionNames = Names(actions);
    const std::vector<std::string> componentNames = Names(components);
    ASSERT_GE(actions.count, 59);
    // 59 unless a later registration of this process added one.
    EXPECT_EQ(std::set<std::string>(actionNames.begin(), actionNames.end()).size(), actionNames.size());
    EXPECT_EQ(std::set<std::string>(componentNames.begin(), componentNames.end()).size(), 32u);
    for (size_t i = 1; i < actionNames.size(); ++i)
    {
        EXPECT_LE(std::strcmp(actionNames[i - 1].c_str(), actionNames[i].c_str()), 0);
    }
    EXPECT_EQ(actionNames[0], "Adjust Window");
    EXPECT_EQ(actionNames[2], "Assign Object");
    auto at = [&](const char* name) { return std::find(actionNames.begin(), actionNames.end(), name); };
    EXPECT_LT(at("Set Text"), at("Set Text Database"));
    EXPECT_LT(at("Set Volume"), at("Setup Save UI"));
    EXPECT_LT(at("Wait"), at("Wait for Animation"));
    EXPECT_EQ(actionNames.back(), "Wait for Variable");

    // Shared names, different kinds.
    for (const auto& [name, action, component] :
         {std::tuple{"Follow Path", Id("FPAC"), Id("FOPA")}, std::tuple{"Network", Id("NETA"), Id("NETC")},
          std::tuple{"Notes", Id("NTSA"), Id("NTSC")}, std::tuple{"Physics", Id("ATPH"), Id("PHYS")}})
    {
        EXPECT_EQ(TypeOf(actions, name), action) << name;
        EXPECT_EQ(TypeOf(components, name), component) << name;
    }
    // Every listed kind is one the type map can make; the navigation component is made but never offered.
    for (int32_t i = 0; i < components.count; ++i)
    {
        EXPECT_NE(components.typeIdentifiers[i], Id("NVCH"));
    }

    // The interface's catalogue is the same registry.
    ComponentCatalogue catalogue;
    GetSortedComponentNameRegistry(catalogue);
    EXPECT_EQ(catalogue.count, components.count);
    EXPECT_EQ(catalogue.names, components.names);
}

// The registry is the whole process's: the extra kind is registered in a child process, so that the
// palettes and the action catalogue of the other tests keep their real kinds.
TEST(PaletteRegistryTest, LaterRegistrationsJoinInNameOrderAndNullIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The child may run this test alone: an editor instance fills the registry first.
            Handle<AppRoot> root = GetEditorRoot(true);
            ReleaseInstance(root);
            AppRoot::DeleteInstance(0);
            GetSortedActionNameRegistry();
            const bool refused = !RegisterActionName(Id("ZZNL"), nullptr);
            const bool added = RegisterActionName(Id("ZZAA"), "Set Text Colour");
            const std::vector<std::string> names = Names(GetSortedActionNameRegistry());
            const auto colour = std::find(names.begin(), names.end(), "Set Text Colour");
            const bool placed = colour != names.end() && colour != names.begin() && colour + 1 != names.end() &&
                                *(colour - 1) == "Set Text" && *(colour + 1) == "Set Text Database";
            std::fprintf(stderr, "refused %d added %d placed %d\n", refused, added, placed);
            std::exit(refused && added && placed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "refused 1 added 1 placed 1");
}
} // namespace Tvr::Test
