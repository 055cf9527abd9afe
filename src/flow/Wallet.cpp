/*
 * Reads and changes the stored balances directly in the preference store, with no cached copy, so
 * each call sees the latest value. add() and spend() check the amount, then write and save; buy()
 * wraps spend() and the handing over of the goods in one transaction.
 */
#include "flow/Wallet.h"

#include <string>
#include <string_view>

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "flow/PrefKeys.h"
#include "flow/WalletMath.h"

namespace cs::wallet {

namespace {

std::string_view keyOf(Balance which) {
    switch (which) {
    case Balance::Money: return prefkeys::kMoney;
    case Balance::Coins: return prefkeys::kCoins;
    case Balance::XP: return prefkeys::kXP;
    }
    return prefkeys::kCoins;
}

const char* nameOf(Balance which) {
    switch (which) {
    case Balance::Money: return "money";
    case Balance::Coins: return "coins";
    case Balance::XP: return "experience";
    }
    return "coins";
}

}  // namespace

int balance(Balance which) { return Prefs::getInt(keyOf(which), 0); }

void add(Balance which, int amount) {
    if (amount < 0) {
        Log::error("Game", "refused to add " + std::to_string(amount) + " to the " + nameOf(which) +
                               ": an amount to add cannot be negative");
        return;
    }
    // With 2147483000 held, adding 1000 stores 2147483647.
    Prefs::setInt(keyOf(which), saturatingAdd(balance(which), amount));
    Prefs::save();
}

bool spend(Balance which, int amount) {
    const int held = balance(which);
    // Spending the exact balance is allowed: 500 out of 500 leaves 0. An amount of 0 passes too,
    // so an item priced 0 goes through buy().
    if (amount < 0 || amount > held) {
        Log::error("Game", "refused to spend " + std::to_string(amount) + " of the " + nameOf(which) + " (balance " +
                               std::to_string(held) + "): " +
                               (amount < 0 ? "an amount to spend cannot be negative" : "that is more than the balance"));
        return false;
    }
    Prefs::setInt(keyOf(which), held - amount);
    Prefs::save();
    return true;
}

void save(Balance) { Prefs::save(); }

void clear(Balance which) {
    Prefs::setInt(keyOf(which), 0);
    Prefs::save();
}

bool buy(Balance which, int price, const std::function<void()>& goods) {
    PreferenceTransaction deal(Prefs::store());
    // Runs inside the open transaction, so the price waits for the commit below; a refusal has
    // written nothing.
    if (!spend(which, price)) return false;
    if (goods) goods();
    deal.commit();  // a failed commit logs and keeps the whole deal pending for the next save
    return true;
}

}  // namespace cs::wallet
