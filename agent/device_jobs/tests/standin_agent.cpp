// A device process that stands in for a busy agent: it waits until it is
// ended, whatever its command line says.
#include <unistd.h>

int main() {
    for (;;) pause();
}
