/*
 * Gives the client library's master interface, fetched once, and its utility interface, stops the
 * engine at exit, and reads a failed call's status as codes and formatted text.
 */
#include "data/FbClient.h"

#include "base/Win1252.h"

#include <ibase.h>

#include <vector>

namespace FbClient {

Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() { return master()->getUtilInterface(); }

void shutdown() {
    try {
        Status status;
        Ref<Firebird::IProvider> dispatcher(master()->getDispatcher());
        dispatcher->shutdown(&status, 0, fb_shutrsn_app_stopped);
    } catch (...) {
        // Nothing is left to do at the end of the program.
    }
}

std::vector<std::intptr_t> codesOf(const Firebird::FbException& error) {
    std::vector<std::intptr_t> codes;
    const std::intptr_t* v = error.getStatus()->getErrors();
    // Each tag is followed by one value, except a C string's, which takes a length and a pointer;
    // only gds entries are codes.
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_gds) codes.push_back(v[1]);
        v += v[0] == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

QString messageOf(const Firebird::FbException& error) {
    std::vector<char> buffer(1024);
    for (;;) {
        const unsigned length = util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()),
                                                     error.getStatus());
        // A text that reaches the last byte may be cut short, so the buffer grows 1024, 4096,
        // 16384, 65536, and at that size the text is taken as it is.
        if (length < buffer.size() - 1 || buffer.size() >= 65536)
            return Win1252::decode(buffer.data(), static_cast<qsizetype>(length)).trimmed();
        buffer.resize(buffer.size() * 4);
    }
}

} // namespace FbClient
