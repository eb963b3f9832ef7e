// lock_probe NAME: exits 0 when this process could take the single-instance
// lock NAME, 1 when another holds it. The lock tests run it as the other process.
#include "platform/Platform.h"

int main(int argc, char** argv) {
    return argc == 2 && pondus::InstanceLock::acquire(argv[1]) ? 0 : 1;
}
