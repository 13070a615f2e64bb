// The window on a scripted session, for the Qt tests that need the session
// to wait or to list given objects.
#pragma once

#include <memory>

#include "tests/gui/FormFixture.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark::gui::test {

// The reply to the object grids' statements (FROM dba_objects): their six
// columns; the caller adds rows.
TScriptedReply& AnswerObjectQueries(TScriptedSession& session);

// The window on Session, whose other statements get an empty reply, logged
// on as scott/tiger@orcl and shown.
std::unique_ptr<TFormFixture> ShownWindowOn(std::unique_ptr<TScriptedSession> session);

}  // namespace quillmark::gui::test
