#include "data/FirebirdClient.h"

#include "base/Error.h"
#include "data/Driver.h"

#include <gtest/gtest.h>

using namespace pondus;
using namespace pondus::data;

// Where the client is not installed (Windows without Firebird, as under Wine),
// opening a Firebird database names the library that is missing.
TEST(FirebirdClient, MissingClientIsAnErrorNamingTheLibrary) {
    if (firebirdClientAvailable())
        GTEST_SKIP() << firebirdClientLibrary << " is installed here";
    try {
        openFirebird({"FIREBIRD", "store.fdb", "NONE", "SYSDBA", "masterkey"});
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  std::string("Cannot load the Firebird client library ") + firebirdClientLibrary);
    }
}
