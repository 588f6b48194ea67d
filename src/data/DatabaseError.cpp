/*
 * Keeps the server's status codes beside the message. has looks for one code; connectionLost gives
 * true when any code is among the listed network, shutdown and bad-handle codes of the client
 * library, and false for an empty list.
 */
#include "data/DatabaseError.h"

#include <ibase.h>

#include <algorithm>

DatabaseError::DatabaseError(const QString& message, std::vector<std::intptr_t> codes)
    : AppError(message), codes_(std::move(codes)) {}

bool DatabaseError::has(std::intptr_t code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool DatabaseError::connectionLost() const {
    return std::any_of(codes_.begin(), codes_.end(), [](std::intptr_t code) {
        switch (code) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_att_shutdown:
        case isc_shutdown:
        case isc_bad_db_handle:
            return true;
        default:
            return false;
        }
    });
}
