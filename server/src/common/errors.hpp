/*
 * Defines ApiError: an HTTP status and a message, plus an optional field naming the input at
 * fault. The inline helpers below build it for statuses 400, 401, 403, 404, 409 and 422. Handlers
 * throw these, and callers read status(), what() and field(), as the reset page does when it tells
 * 422 apart from other failures.
 */
#pragma once
// The one error type of the API: an HTTP status and a French message for the client.
#include <stdexcept>
#include <string>

namespace norbela {

class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string message, std::string field = {})
        : std::runtime_error(message), status_(status), field_(std::move(field)) {}
    int status() const { return status_; }
    const std::string& field() const { return field_; }

private:
    int status_;
    std::string field_;
};

inline ApiError badRequest(std::string m, std::string field = {}) { return {400, std::move(m), std::move(field)}; }
inline ApiError unauthorized(std::string m = "Authentification requise.") { return {401, std::move(m)}; }
inline ApiError forbidden(std::string m = "Vous n'avez pas accès à cette ressource.") { return {403, std::move(m)}; }
inline ApiError notFound(std::string m = "Ressource introuvable.") { return {404, std::move(m)}; }
inline ApiError conflict(std::string m) { return {409, std::move(m)}; }
inline ApiError unprocessable(std::string m, std::string field = {}) { return {422, std::move(m), std::move(field)}; }

}  // namespace norbela
