// In the browser a level is passed on as the page's own link with ?level=CODE: through the
// system's share sheet where the browser has the Web Share API, else onto the clipboard.
#include <emscripten.h>

#include <string>

#include "infra/Strings.h"

#include "platform/sdl/LevelSharing.h"

namespace {

// 2 when the share sheet was asked, 1 when the link went to the clipboard, 0 for neither.
EM_JS(int, sawdust_share_level, (const char* code), {
    const link = location.origin + location.pathname + '?level=' + encodeURIComponent(UTF8ToString(code));
    if (navigator.share) {
        navigator.share({ title: 'A Sawdust level', url: link }).catch((e) => console.log('share: ' + e));
        return 2;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(link).catch((e) => console.log('clipboard: ' + e));
        return 1;
    }
    return 0;
});

class PageShare : public ILevelShare {
public:
    std::string Share(const std::string& code) override {
        switch (sawdust_share_level(code.c_str())) {
        case 2: return Tr("share.sharing");
        case 1: return TrFormat("share.linkCopied", {code});
        default: return TrFormat("share.code", {code});
        }
    }
};

} // namespace

namespace sawdust {
ILevelShare& PlatformLevelShare() {
    static PageShare share;
    return share;
}
} // namespace sawdust
