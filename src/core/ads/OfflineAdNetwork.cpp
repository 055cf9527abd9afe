/*
 * Simulates an ad network in memory, with its own clock and no connection. Each ad object embeds a
 * Handle that it registers here, and requests on it change the handle's state and queue a callback
 * to run after a delay. pump advances the clock, times the ad on screen, and then fires what is
 * due, so without regular pumping no load, opening or reward is reported. Closing is the
 * exception: onClosed is raised directly from closeFullScreen. Queued work refers to handles by
 * id, which lets an ad be destroyed while its callbacks are still waiting.
 */
#include "core/ads/OfflineAdNetwork.h"

#include <algorithm>
#include <optional>

#include "core/foundation/Log.h"

namespace cs::ads {

struct OfflineAdNetwork::Handle {
    OfflineAdNetwork* network = nullptr;
    // An id of 0 stands for no handle, both in queued callbacks and in showingHandle_.
    std::uint64_t id = 0;
    AdKind kind = AdKind::Interstitial;
    std::string unitId;
    // The flags move from loading to loaded to shown. `shown` is not reset, so each object gives
    // one showing and another ad needs a new object.
    bool loading = false;
    bool loaded = false;
    bool shown = false;
    int creative = 0;
    BannerPosition position = BannerPosition::Top;
    // The callbacks live on the public handle object that owns this state.
    RewardedAd* rewarded = nullptr;
    InterstitialAd* interstitial = nullptr;
    BannerView* banner = nullptr;
};

namespace {

// The overload sets the one pointer that matches the ad's kind and leaves the other two null. The
// network tests these pointers to find whose callbacks to raise.
void bind(OfflineAdNetwork::Handle& h, RewardedAd* ad) { h.rewarded = ad; }
void bind(OfflineAdNetwork::Handle& h, InterstitialAd* ad) { h.interstitial = ad; }
void bind(OfflineAdNetwork::Handle& h, BannerView* ad) { h.banner = ad; }

// What every kind of handle shares: the public interface it implements, and its state in the
// network. A handle that outlives its network does nothing.
template <class Interface, AdKind kKind>
class OfflineAd : public Interface {
public:
    OfflineAd(OfflineAdNetwork& n, const std::string& unit, BannerPosition position = BannerPosition::Top) {
        h_.network = &n;
        h_.kind = kKind;
        h_.unitId = unit;
        h_.position = position;
        bind(h_, static_cast<Interface*>(this));
        // The network keeps this address, so the object must stay where it was built; the create
        // methods put it on the heap. Attach comes last, when the handle is fully filled in.
        n.attach(&h_);
    }
    ~OfflineAd() override {
        if (h_.network) h_.network->detach(&h_);
    }
    void load() override {
        if (h_.network) h_.network->requestLoad(&h_);
    }
    // Turns false again as soon as a show is accepted, even if that show then fails.
    bool isLoaded() const override { return h_.loaded; }

protected:
    void requestShow() {
        if (h_.network) h_.network->requestShow(&h_);
    }
    OfflineAdNetwork::Handle h_;
};

// The full-screen kinds add show(), the banner its position.
class OfflineRewarded final : public OfflineAd<RewardedAd, AdKind::Rewarded> {
public:
    using OfflineAd::OfflineAd;
    void show() override { requestShow(); }
};

class OfflineInterstitial final : public OfflineAd<InterstitialAd, AdKind::Interstitial> {
public:
    using OfflineAd::OfflineAd;
    void show() override { requestShow(); }
};

class OfflineBanner final : public OfflineAd<BannerView, AdKind::Banner> {
public:
    using OfflineAd::OfflineAd;
    BannerPosition position() const override { return h_.position; }
};

}  // namespace

// rng_ is seeded from the stored settings, so settings_ has to be declared before it. One seed
// gives the same run of filled and unfilled loads.
OfflineAdNetwork::OfflineAdNetwork(OfflineAdSettings settings) : settings_(std::move(settings)), rng_(settings_.seed) {}

OfflineAdNetwork::~OfflineAdNetwork() {
    // Handles outliving the network would call into freed memory: cut them loose.
    for (Handle* h : handles_) h->network = nullptr;
}

// Ids count up and are not reused, so a callback queued for a destroyed ad cannot reach a new one
// at the same address.
void OfflineAdNetwork::attach(Handle* h) {
    h->id = nextId_++;
    handles_.push_back(h);
}

void OfflineAdNetwork::detach(Handle* h) {
    // Callbacks still queued for this handle are left in place; pump finds no handle for their id
    // and drops them.
    std::erase(handles_, h);
    if (showing_ && showingHandle_ == h->id) {
        // The owner went away mid-ad (a scene change): the ad closes without callbacks.
        showing_.reset();
        showingHandle_ = 0;
    }
}

OfflineAdNetwork::Handle* OfflineAdNetwork::find(std::uint64_t id) const {
    for (Handle* h : handles_)
        if (h->id == id) return h;
    return nullptr;
}

// A delay of zero still waits for a pump, so the caller gets control back before its callback
// runs. Negative delays count as zero.
void OfflineAdNetwork::after(float seconds, Handle* h, std::function<void(Handle*)> fire) {
    pending_.push_back({clock_ + std::max(0.0f, seconds), h ? h->id : 0, std::move(fire)});
}

void OfflineAdNetwork::initialize(std::function<void(bool)> done) {
    after(settings_.initLatency, nullptr, [this, done = std::move(done)](Handle*) {
        const bool ok = !settings_.failInitialization;
        // A failed repeat does not undo an earlier success.
        initialized_ = initialized_ || ok;
        if (done) done(ok);
    });
}

std::unique_ptr<RewardedAd> OfflineAdNetwork::createRewarded(const std::string& unitId) {
    return std::make_unique<OfflineRewarded>(*this, unitId);
}

std::unique_ptr<InterstitialAd> OfflineAdNetwork::createInterstitial(const std::string& unitId) {
    return std::make_unique<OfflineInterstitial>(*this, unitId);
}

std::unique_ptr<BannerView> OfflineAdNetwork::createBanner(const std::string& unitId, BannerPosition position) {
    return std::make_unique<OfflineBanner>(*this, unitId, position);
}

void OfflineAdNetwork::runOnMainThread(std::function<void()> action) { mainThread_.push_back(std::move(action)); }

void OfflineAdNetwork::requestLoad(Handle* h) {
    // Repeated calls while loading, loaded or shown do nothing, so one request yields one result
    // callback.
    if (h->loading || h->loaded || h->shown) return;
    h->loading = true;
    std::uniform_real_distribution<float> roll(0.0f, 1.0f);
    // The outcome is drawn at the request, not when the delay ends. With a fill of 0.8 a roll of
    // 0.35 succeeds and 0.9 does not; a fill of 0 never succeeds.
    const bool filled = !settings_.failLoads && roll(rng_) < settings_.fill;
    after(settings_.latency, h, [this, filled](Handle* ad) {
        // State is settled before the callbacks, so onLoaded may show the ad straight away and
        // onFailedToLoad may ask for another load.
        ad->loading = false;
        if (filled) {
            ad->loaded = true;
            ad->creative = nextCreative_++ % kCreatives;
            if (ad->rewarded && ad->rewarded->onLoaded) ad->rewarded->onLoaded();
            if (ad->interstitial && ad->interstitial->onLoaded) ad->interstitial->onLoaded();
            if (ad->banner && ad->banner->onLoaded) ad->banner->onLoaded();
            return;
        }
        const AdError e = settings_.failLoads ? AdError{"NetworkError", "the house-ad network is set to fail loads"}
                                              : AdError{"NoFill", "no house ad to show"};
        if (ad->rewarded && ad->rewarded->onFailedToLoad) ad->rewarded->onFailedToLoad(e);
        if (ad->interstitial && ad->interstitial->onFailedToLoad) ad->interstitial->onFailedToLoad(e);
        if (ad->banner && ad->banner->onFailedToLoad) ad->banner->onFailedToLoad(e);
    });
}

void OfflineAdNetwork::requestShow(Handle* h) {
    // Banners are excluded because loading alone puts them on screen, through banners().
    if (!h->loaded || h->shown || h->kind == AdKind::Banner) return;
    // Refused before any flag changes, so the ad stays loaded and can be shown once the screen is
    // free.
    if (showing_) {
        Log::warning("Ads", "an ad was asked to show while another is on screen; ignored");
        return;
    }
    // The ad is used up from here on, including when the settings make the show fail.
    h->loaded = false;
    h->shown = true;
    if (settings_.failShows) {
        after(0, h, [](Handle* ad) {
            const AdError e{"ShowFailed", "the house-ad network is set to fail shows"};
            if (ad->rewarded && ad->rewarded->onFailedToShow) ad->rewarded->onFailedToShow(e);
        });
        return;
    }
    FullScreenState s;
    s.kind = h->kind;
    // For a video this is the time to the reward; for an interstitial it is the wait until it may
    // be closed. Neither closes by itself when the time is up.
    s.duration = h->kind == AdKind::Rewarded ? settings_.rewardedSeconds : settings_.interstitialCloseDelay;
    s.creative = h->creative;
    showing_ = s;
    showingHandle_ = h->id;
    rewardEarned_ = false;
    after(0, h, [](Handle* ad) {
        if (ad->rewarded && ad->rewarded->onOpening) ad->rewarded->onOpening();
        if (ad->interstitial && ad->interstitial->onOpening) ad->interstitial->onOpening();
    });
}

void OfflineAdNetwork::closeFullScreen(bool force) {
    // An interstitial with a 5 s delay ignores a close at 3 s unless forced. A video may be closed
    // at any time.
    if (!showing_ || (!showing_->canClose && !force && showing_->kind != AdKind::Rewarded)) return;
    finishShow(true);
}

void OfflineAdNetwork::finishShow(bool) {
    // The id is saved and the screen cleared before onClosed runs, so a handler can show the next
    // ad at once.
    const std::uint64_t id = showingHandle_;
    showing_.reset();
    showingHandle_ = 0;
    if (Handle* h = find(id)) {
        if (h->rewarded && h->rewarded->onClosed) h->rewarded->onClosed();
        if (h->interstitial && h->interstitial->onClosed) h->interstitial->onClosed();
    }
}

std::vector<BannerState> OfflineAdNetwork::banners() const {
    std::vector<BannerState> out;
    for (Handle* h : handles_)
        if (h->kind == AdKind::Banner && h->loaded) out.push_back({h->position, h->creative});
    return out;
}

void OfflineAdNetwork::pump(float realSeconds) {
    // Time does not run backwards: a negative step leaves both the clock and the ad's elapsed time
    // as they were.
    if (realSeconds > 0) clock_ += realSeconds;
    if (showing_) {
        showing_->elapsed += std::max(0.0f, realSeconds);
        if (showing_->elapsed >= showing_->duration) {
            showing_->canClose = true;
            // The elapsed time stays past the duration while the video is left open, so the flag
            // keeps later pumps from granting the reward again. It is set before the callback,
            // after which this block no longer touches showing_, as the handler may close the ad.
            if (showing_->kind == AdKind::Rewarded && !rewardEarned_) {
                rewardEarned_ = true;
                if (Handle* h = find(showingHandle_))
                    if (h->rewarded && h->rewarded->onEarnedReward)
                        h->rewarded->onEarnedReward(Reward{settings_.rewardType, settings_.rewardAmount});
            }
        }
    }
    // Due callbacks in the order they fell due; callbacks may queue more for later pumps.
    std::vector<Pending> due;
    // Due entries are moved out before any of them runs, because callbacks add to pending_ and
    // would invalidate the iteration. The small tolerance absorbs rounding in the summed clock.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= clock_ + 1e-9) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Stable, so callbacks due at the same moment run in the order they were queued.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
    // The handle is looked up right before each call, since an earlier callback in this loop may
    // have destroyed it.
    for (Pending& p : due) {
        if (p.handle == 0) p.fire(nullptr);
        else if (Handle* h = find(p.handle)) p.fire(h);
    }
    // Taken after the callbacks, so an action they queue still runs in this pump, while one queued
    // by another action waits for the next.
    std::vector<std::function<void()>> actions = std::move(mainThread_);
    mainThread_.clear();
    for (auto& a : actions) a();
}

namespace {
AdNetwork* installedPrimary = nullptr;
AdNetwork* installedSecondary = nullptr;
}

// The pointer is not owned and must stay valid while installed; null brings the built-in fallback
// back.
void AdServices::install(AdNetwork* primary) { installedPrimary = primary; }

AdNetwork& AdServices::primary() {
    if (installedPrimary) return *installedPrimary;
    // Built on first use. A reference taken before an install keeps pointing at the fallback, so
    // install first.
    static OfflineAdNetwork fallback;
    return fallback;
}

void AdServices::installSecondary(AdNetwork* secondary) { installedSecondary = secondary; }

AdNetwork& AdServices::secondary() {
    if (installedSecondary) return *installedSecondary;
    // A separate instance from the primary's fallback, with its own clock, queue and screen state,
    // so it needs its own pumping.
    static OfflineAdNetwork fallback;
    return fallback;
}

}  // namespace cs::ads
