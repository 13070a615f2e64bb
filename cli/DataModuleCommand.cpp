#include "cli/DataModuleCommand.h"

#include "cli/ExitStatus.h"
#include "cli/LogonPassword.h"
#include "cli/RunCommand.h"

namespace quillmark::cli {

int WithDataModule(const TCliOptions& options, TSettings& settings, const TRunConsole& console,
                   const std::function<int(TCliDataModule&)>& body) {
    TConnectString logon;
    try {
        logon = ResolveLogon(options.Connect, RunSettingsFrom(settings));
        if (options.Connect) {
            CompletePasswordFromEnvironment(logon, console.Input);
        }
    } catch (const TCliError& error) {
        Report(console.Err, error.what());
        return kExitFailure;
    }
    std::unique_ptr<TOracleSession> session = SessionFor(logon, console.Err);
    if (!session) {
        return kExitFailure;
    }
    TCliDataModule cli(std::move(session), settings, console, options.AssumeYes);
    if (options.CompileMethod) {
        cli.Dm().SetCompileType(*options.CompileMethod);
    }
    if (!cli.LogOn(logon)) {
        return kExitFailure;
    }
    int status = kExitOk;
    try {
        status = body(cli);
    } catch (const std::exception& error) {
        cli.FinishOutput();
        Report(console.Err, CoreMessage(error));
        status = kExitFailure;
    }
    cli.FinishOutput();
    cli.LogOff();
    return status;
}

}  // namespace quillmark::cli
