#include "cli/CompileCommand.h"

#include "app/MainDM.h"
#include "cli/DataModuleCommand.h"
#include "cli/ExitStatus.h"
#include "cli/ObjectListing.h"
#include "cli/RunCommand.h"

namespace quillmark::cli {

int InvalidCommand(const TCliOptions& options, TSettings& settings, const TRunConsole& console) {
    return WithDataModule(options, settings, console, [&](TCliDataModule& cli) {
        cli.Dm().actInvalidRefresh();
        cli.FinishOutput();
        PrintInvalidObjects(console.Out, cli.Dm());
        return kExitOk;
    });
}

int CompileCommand(const TCliOptions& options, TSettings& settings, const TRunConsole& console) {
    return WithDataModule(options, settings, console, [&](TCliDataModule& cli) {
        cli.Dm().actCompileAll();
        cli.Ui().KeepStatusLine();
        cli.FinishOutput();
        PrintInvalidObjects(console.Out, cli.Dm());
        return cli.Ui().CompileInterrupted() ? kExitCommandsFailed : kExitOk;
    });
}

}  // namespace quillmark::cli
