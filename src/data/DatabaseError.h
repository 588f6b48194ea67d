#pragma once
#include "base/AppError.h"

#include <cstdint>
#include <vector>

// A failure that the database reported: the server's text as the message, and the error codes of
// its status, so that a key clash or a lost connection can be told from other failures.
class DatabaseError : public AppError {
public:
    DatabaseError(const QString& message, std::vector<std::intptr_t> codes);

    const std::vector<std::intptr_t>& codes() const { return codes_; }
    bool has(std::intptr_t code) const;
    // The connection is gone: the server stopped, the network broke or the database was shut down.
    bool connectionLost() const;

private:
    std::vector<std::intptr_t> codes_;
};
