#pragma once
// The basic vocabulary of the engine layer. Containers and strings are the standard
// library's; these aliases are decided once here and used everywhere.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

/// A UTF-8 string. Operations beyond std::string's live in Str:: (Core/StringUtil.h).
using FString = std::string;
using FStringView = std::string_view;

/// A growable array.
template <typename T> using TArray = std::vector<T>;
/// A hash map; use TSortedMap where iteration order must be stable (output, hashing).
template <typename K, typename V, typename H = std::hash<K>, typename E = std::equal_to<K>>
using TMap = std::unordered_map<K, V, H, E>;
/// A map iterated in key order.
template <typename K, typename V, typename C = std::less<K>> using TSortedMap = std::map<K, V, C>;
template <typename T, typename H = std::hash<T>, typename E = std::equal_to<T>>
using TSet = std::unordered_set<T, H, E>;
template <typename T, typename C = std::less<T>> using TSortedSet = std::set<T, C>;
template <typename T, typename D = std::default_delete<T>> using TUniquePtr = std::unique_ptr<T, D>;
template <typename T> using TSharedPtr = std::shared_ptr<T>;
template <typename T> using TWeakPtr = std::weak_ptr<T>;
template <typename F> using TFunction = std::function<F>;
template <typename T> using TOptional = std::optional<T>;
template <typename A, typename B> using TPair = std::pair<A, B>;

/// Index value meaning "not found" for searches that return an index.
inline constexpr int32 INDEX_NONE = -1;

/// Text literals are plain UTF-8; TEXT() keeps code close to its design documents.
#define TEXT(x) x

/// printf-style format checking for functions taking (fmt, ...) at argument FMT.
#define ZORV_PRINTF_FORMAT(FMT, ARGS) __attribute__((format(printf, FMT, ARGS)))
