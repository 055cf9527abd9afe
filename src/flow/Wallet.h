#pragma once
// The player's wallet: the stored balances (money, coins, experience) and every deal paid from
// them. A balance lives in the preference store and nowhere else, so no scene holds a copy that
// could be written back over a newer value. Balances stop at the largest int instead of wrapping
// round and never go below 0: adding a negative amount, and spending a negative amount or more
// than the balance, are refused with a log line and change nothing.

#include <functional>

namespace cs::wallet {

enum class Balance { Money, Coins, XP };

[[nodiscard]] int balance(Balance which);
// Every change is saved at once, so no balance is ever left written but unsaved; inside a
// transaction (a deal, a payout with its experience) the transaction's end commits it.
void add(Balance which, int amount);
/// False, and nothing taken, when refused.
[[nodiscard]] bool spend(Balance which, int amount);
/// Sets the balance to 0 (a reset of the game).
void clear(Balance which);
/// Saves what is pending (the changes above have saved already): for callers that pair a change
/// with its save.
void save(Balance which);

/// A deal: `price` out of the balance and `goods` (what it buys, written to the store) in one
/// commit, so a kill between them never takes the price alone. Refused like spend(): false,
/// nothing paid and `goods` not run.
bool buy(Balance which, int price, const std::function<void()>& goods);

}  // namespace cs::wallet
