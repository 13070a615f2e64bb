// Where a session's server calls run. Without a runner they run on the
// calling thread; a front end that must keep its window alive during a long
// piece of work gives the session a runner that runs each call on a worker
// thread and handles the window's events while it waits.
#pragma once

#include <functional>

namespace quillmark {

class TCallRunner {
public:
    virtual ~TCallRunner() = default;
    // Runs Call and returns once it is done; an exception of Call leaves Run.
    virtual void Run(const std::function<void()>& call) = 0;
};

}  // namespace quillmark
