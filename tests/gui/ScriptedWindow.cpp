/*
 * Sets up the main window on a scripted session. One helper declares the six result columns for
 * statements reading dba_objects. The other hands the session to a form fixture, logs on and shows
 * the form.
 */
#include "tests/gui/ScriptedWindow.h"

namespace quillmark::gui::test {

TScriptedReply& AnswerObjectQueries(TScriptedSession& session) {
    return session.OnMatching("[\\s\\S]*FROM dba_objects[\\s\\S]*")
        .Columns({{"OWNER", ftString, 30},
                  {"OBJECT_NAME", ftString, 128},
                  {"OBJECT_TYPE", ftString, 23},
                  {"CREATED", ftDate, 0},
                  {"LAST_DDL_TIME", ftDate, 0},
                  {"STATUS", ftString, 7}});
}

std::unique_ptr<TFormFixture> ShownWindowOn(std::unique_ptr<TScriptedSession> session) {
    // The reference is taken before the move; moving the unique_ptr leaves the session object
    // where it is.
    TScriptedSession& scripted = *session;
    scripted.Otherwise();
    auto fixture = std::make_unique<TFormFixture>(std::move(session));
    scripted.SetLogonUsername("scott");
    scripted.SetLogonPassword("tiger");
    scripted.SetLogonDatabase("orcl");
    scripted.LogOn();
    fixture->Form().show();
    return fixture;
}

}  // namespace quillmark::gui::test
