#pragma once
#include "base/AppError.h"
#include "data/DatabaseError.h"
#include "data/FbRef.h"
#include "data/FbStatus.h"

#include <firebird/Interface.h>


// Access to the Firebird client library's object API and the turning of its errors into AppError
// with the server's own message.
namespace FbClient {

Firebird::IMaster* master();
Firebird::IUtil* util();

// Lets the in-process engine close its files cleanly; for the end of the program, after every
// attachment is gone.
void shutdown();

// The server's text for a failed call, as the client library formats it.
QString messageOf(const Firebird::FbException& error);

// The error codes of a failed call's status.
std::vector<std::intptr_t> codesOf(const Firebird::FbException& error);

// Runs f and gives any Firebird failure as a DatabaseError with the server's message.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const Firebird::FbException& error) {
        throw DatabaseError(messageOf(error), codesOf(error));
    }
}

} // namespace FbClient
