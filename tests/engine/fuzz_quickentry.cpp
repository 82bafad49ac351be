// libFuzzer target for the quick-entry parser (built with Clang only):
//   fuzz_quickentry -dict=tests/data/engine/parser_fuzz.dict corpus/ tests/data/engine/parser_fuzz_seeds/
// Both well-formed UTF-8 and raw UTF-16 (stray surrogates included) reach
// the parser; see fuzzInputText.
#include "test_quickentry_invariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text =
        vantrel::testing::fuzzInputText(reinterpret_cast<const char *>(data), qsizetype(size));

    static const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
    const QString fault = vantrel::testing::quickEntryFault(text, now);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
