// Saves one large document with the editor's own save function, for
// test_kill_save to kill at chosen moments. Prints "ready" just before the
// save starts, so the moments can be placed within the save itself.
//
// save_child TARGET

#include "document_io.h"
#include "kill_save_data.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QByteArray text = KillSaveNewText();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return WriteDocument(QString::fromLocal8Bit(argv[1]), text).ok() ? 0 : 1;
}
