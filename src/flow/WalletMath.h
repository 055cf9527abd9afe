#pragma once
// Arithmetic of the stored balances (money, coins, experience, the reward total): they are ints in
// the store, and a sum past the int range stops at its end instead of wrapping round to a
// negative balance.

#include <climits>

namespace cs::wallet {

[[nodiscard]] constexpr int saturatingAdd(int balance, int amount) {
    const long long sum = static_cast<long long>(balance) + amount;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace cs::wallet
