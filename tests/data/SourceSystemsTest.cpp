#include "data/SourceSystems.h"

#include <gtest/gtest.h>

namespace pondus::test {
namespace {

// The texts name settings sections, so they compare exactly: a text that
// differs in letter case or blanks is some other source and reads TILLV10.
TEST(SourceSystemsTest, TextsCompareExactly) {
    const struct {
        const char* text;
        SourceSystem system;
    } cases[] = {
        {"TILLV10", SourceSystem::Tillv10},        {"KELP", SourceSystem::Kelp},
        {"MARTEN POS V8", SourceSystem::MartenV8}, {"BRAVUS", SourceSystem::Bravus},
        {"KELP_ERR", SourceSystem::KelpErr},       {"TILLV8_ERR", SourceSystem::Tillv8Err},
        {"tillv10", SourceSystem::Other},          {"KELP ", SourceSystem::Other},
        {"MARTEN POS  V8", SourceSystem::Other},   {"", SourceSystem::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sourceSystemOf(c.text), c.system);
        if (c.system != SourceSystem::Other) {
            EXPECT_EQ(sourceSystemText(c.system), c.text);
        }
    }
}

} // namespace
} // namespace pondus::test
