#include "ingest/receive/ui/RunIngestProgram.h"
#include "ingest/zintar/ZintarProgram.h"
#include "ingest/zintar/ui/frmMain.h"

using namespace quellmark;
using namespace quellmark::zintar;

int main(int argc, char *argv[])
{
    return ingest::runIngestProgram<ZintarProgram, frmMain>(
        argc, argv,
        QStringLiteral("The ByteBlaster ingest program: the packet stream of upstream servers into "
                       "product files for the engine and a feed for the server."),
        "ZINTAR_DIR");
}
