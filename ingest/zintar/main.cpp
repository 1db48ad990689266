/*
 * Starts Zintar through the shared ingest runner, with frmMain as its window.
 */
#include "ingest/zintar/ZintarProgram.h"
#include "ingest/zintar/ui/frmMain.h"
#include "ingest/receive/ui/RunIngestProgram.h"

using namespace quellmark;

int main(int argc, char *argv[])
{
    return ingest::runIngestProgram<zintar::ZintarProgram, zintar::frmMain>(argc, argv);
}
