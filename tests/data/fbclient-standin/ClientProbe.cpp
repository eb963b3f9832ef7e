// Opens a Firebird database through whichever client library this program
// finds, and writes the error that gives to the file its argument names.
// Exit status 0 when the open failed with an error, as it must through the
// stand-in or without a client; 1 when it succeeded; 2 for a usage error.
#include "data/Driver.h"

#include <exception>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::ofstream out(argv[1], std::ios::binary);
    try {
        pondus::data::openFirebird({"FIREBIRD", "store.fdb", "NONE", "SYSDBA", "masterkey"});
    } catch (const std::exception& error) {
        out << error.what();
        return 0;
    }
    out << "opened";
    return 1;
}
