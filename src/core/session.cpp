/*
 * Both accessors return the same function-local static, constructed on first use.
 */
#include "core/session.h"

namespace {

Login_Session& session()
{
    static Login_Session s;
    return s;
}

} // namespace

const Login_Session& Session() { return session(); }

Login_Session& Change_Session() { return session(); }
