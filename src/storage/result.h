#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace vantrel {

// A failure as the caller sees it: the database's (or the store's) own text.
struct Error {
    QString message;
};

// The value of an operation that can fail. Storage and actions answer with
// this instead of throwing, so a failure is visible at every call site.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::move(value)) {}      // NOLINT(google-explicit-constructor)
    Result(Error error) : m_data(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] const T &value() const & { return std::get<T>(m_data); }
    [[nodiscard]] T &value() & { return std::get<T>(m_data); }
    // By value, so `for (const auto &x : store.getTasks().value())` iterates a
    // list that lives as long as the loop, not one inside a dead temporary.
    [[nodiscard]] T value() && { return std::get<T>(std::move(m_data)); }
    [[nodiscard]] const QString &error() const { return std::get<Error>(m_data).message; }

private:
    std::variant<T, Error> m_data;
};

// Result of an operation that answers nothing but may fail.
struct Done {};
using Status = Result<Done>;

inline Status success() {
    return Done{};
}
inline Error failure(QString message) {
    return Error{std::move(message)};
}

}  // namespace vantrel
