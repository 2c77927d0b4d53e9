/*
 * Holds the player's CSS as one string constant and hands it out as a single shared text. The
 * element of class app carries the light theme's colours as variables, and data-theme="dark" on
 * that same element replaces each of them, so rules that read var(...) follow the theme without
 * being written twice. In the dark theme, links and link buttons take #9cc1ff instead of --accent:
 * white on the accent #2f62d9 reaches about 5.4:1, but that accent as text on #121417 only about
 * 3.4:1. Class names and data-icon values are a contract with the markup: renaming one on one side
 * only drops its style silently.
 */
#include "kiv/player/stylesheet.hpp"

namespace kiv::player {

namespace {

// Colours are chosen for a contrast of at least 4.5:1 on their background in
// both themes. A tip appears whole, without fading in: half-transparent text
// would fall below that contrast while it fades.
constexpr std::string_view kCss = R"CSS(
*{box-sizing:border-box}
html,body{margin:0;padding:0}
.app{--bg:#ffffff;--fg:#1a1a1a;--muted:#4d4d4d;--card:#f5f6f8;--line:#c9ccd3;--accent:#1d4ed8;--accent-fg:#ffffff;
 --warn:#7a4100;--warn-bg:#fff1d6;--error:#b00020;--ok:#166534;--ko:#b91c1c;--part:#854d0e;--focus:#1d4ed8;
 --tok-keyword:#7c1fa3;--tok-type:#0b5e7a;--tok-function:#1c4fb8;--tok-string:#176336;--tok-number:#8a3c00;
 --tok-constant:#8a3c00;--tok-comment:#5c5c5c;--tok-operator:#333333;
 min-height:100vh;background:var(--bg);color:var(--fg);font-family:system-ui,Roboto,sans-serif;
 line-height:1.5}
.app[data-theme="dark"]{--bg:#121417;--fg:#ececec;--muted:#b8bcc4;--card:#1c1f24;--line:#3d424b;--accent:#2f62d9;
 --accent-fg:#ffffff;--warn:#ffd58a;--warn-bg:#3a2a00;--error:#ff9a9a;--ok:#86efac;--ko:#fca5a5;--part:#fcd34d;
 --focus:#93b4ff;--tok-keyword:#e0a8ff;--tok-type:#7fd4f0;--tok-function:#9cc1ff;--tok-string:#9be2a8;
 --tok-number:#ffc48a;--tok-constant:#ffc48a;--tok-comment:#a7abb3;--tok-operator:#dddddd}
/* Long unbroken words, addresses and identifiers break rather than run off
   their box. A shown tip is clipped at the window's edge, so that it widens
   no page (and is kept in view). */
.app{overflow-wrap:anywhere;overflow-x:clip}
.app math[display="block"]{display:block;max-width:100%;overflow-x:auto}
/* Where the program wraps a display formula, the wrapper scrolls it (and
   takes the focus); the formula is as wide as it needs, centred when narrow. */
.app .formula-block{display:block;max-width:100%;overflow-x:auto}
.app .formula-block>math[display="block"]{max-width:none;overflow-x:visible;width:max-content;min-width:100%}
@media (prefers-reduced-motion:reduce){.app *{transition:none!important;animation:none!important}}
.app a{color:var(--accent)}
.app[data-theme="dark"] a{color:#9cc1ff}
.app :focus-visible{outline:3px solid var(--focus);outline-offset:2px}
.sr-only{position:absolute!important;width:1px;height:1px;padding:0;margin:-1px;overflow:hidden;clip:rect(0 0 0 0);
 white-space:nowrap;border:0}
.skip-link{position:absolute;left:8px;top:0;transform:translateY(-100%);z-index:20;background:var(--accent);
 color:var(--accent-fg);border:0;padding:8px 12px;border-radius:6px}
.skip-link:focus{transform:translateY(8px)}
header.top{display:flex;align-items:center;justify-content:space-between;gap:12px;padding:8px 16px;
 border-bottom:1px solid var(--line);background:var(--card)}
.brand{font-weight:700;font-size:1.05rem;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.prefs{display:flex;gap:4px;align-items:center;flex-wrap:wrap}
/* A long paper title squeezes the buttons beside it: the language's two
   letters stay side by side instead of breaking anywhere as other text does. */
.lang-switch{white-space:nowrap}
main{max-width:52rem;margin:0 auto;padding:16px}
.card{background:var(--card);border:1px solid var(--line);border-radius:10px;padding:16px 20px;margin:16px 0}
.muted{color:var(--muted)}
.mono{font-family:ui-monospace,"DejaVu Sans Mono",monospace;letter-spacing:.04em}
.notice{border-left:4px solid var(--accent);padding:6px 10px;margin:10px 0;background:var(--bg)}
.notice.warn,.warn{color:var(--warn);background:var(--warn-bg);border-left-color:var(--warn)}
.error{color:var(--error);font-weight:600}
button,.button,label.file{font:inherit;color:var(--fg);background:var(--bg);border:1px solid var(--line);border-radius:8px;
 padding:.45rem .9rem;cursor:pointer;text-decoration:none;display:inline-flex;align-items:center;gap:.4em}
button:disabled{opacity:.55;cursor:default}
button.primary,.primary,label.file.primary{background:var(--accent);color:var(--accent-fg);border-color:var(--accent)}
button.link{background:none;border:0;color:var(--accent);text-decoration:underline;padding:.2rem .3rem}
.app[data-theme="dark"] button.link{color:#9cc1ff}
input[type=text],input:not([type]){font:inherit;color:var(--fg);background:var(--bg);border:1px solid var(--line);
 border-radius:6px;padding:.45rem .6rem;width:100%;max-width:28rem;display:block;margin:4px 0 12px}
label{display:inline-block}
form label[for]{font-weight:600;margin-top:8px}
.glyph{width:1.25em;height:1.25em;flex-shrink:0;fill:none;stroke:currentColor;stroke-width:2;stroke-linecap:round;
 stroke-linejoin:round}
[data-icon]{display:inline-flex;align-items:center;justify-content:center;gap:.4em;position:relative}
button[data-icon="tip"]{padding:.35rem .5rem;min-width:2.25rem;min-height:2.25rem}
[data-icon="tip"]>.label{display:none}
/* A tip has a box only while it may show (hovered, its .35 s wait included,
   or focused): a page of a hundred rows of icon buttons would otherwise lay
   out two hundred texts nobody sees. */
[data-icon]>.tip{position:absolute;top:calc(100% + 6px);left:50%;transform:translateX(-50%);z-index:30;
 background:var(--fg);color:var(--bg);font-size:.8rem;white-space:nowrap;border-radius:6px;padding:.2rem .5rem;
 pointer-events:none;visibility:hidden;display:none}
[data-icon]:hover>.tip{display:block;visibility:visible;transition:visibility 0s .35s}
@starting-style{[data-icon]:hover>.tip{visibility:hidden}}
[data-icon]:focus-visible>.tip,[data-icon]:has(input:focus-visible)>.tip{display:block;visibility:visible}
.exam-nav [data-icon]>.tip{top:auto;bottom:calc(100% + 6px)}
header.top .prefs [data-icon]>.tip{left:auto;right:0;transform:none}
@media (max-width:40rem){[data-icon="shown"]>.label{display:none}}
@media (hover:none){[data-icon]:not([data-icon="text"]){flex-direction:column;gap:2px}
 [data-icon]>.tip{display:none!important}[data-icon]>.label{display:block;font-size:.7rem}}
.icon-menu{position:relative;display:inline-block}
.menu-list{position:absolute;top:calc(100% + 4px);left:0;min-width:14rem;z-index:40;background:var(--card);
 border:1px solid var(--line);border-radius:8px;padding:6px;display:flex;flex-direction:column;gap:4px}
.icon-menu:has(.menu-list) .tip{display:none}
.theme-switch{}
.welcome h1,.identify h1,.intro h1,.submitted h1{margin-top:0}
.fingerprint strong{display:block;font-size:1.3rem;margin:4px 0}
.facts{display:grid;grid-template-columns:max-content 1fr;gap:4px 16px}
.facts dt{font-weight:600}.facts dd{margin:0}
.extra-time{border:1px solid var(--line);border-radius:8px;margin:12px 0}
.choice{display:block;margin:2px 0}
.exam{padding-bottom:96px}
.status-bar{display:flex;justify-content:space-between;align-items:center;gap:12px;margin:8px 0}
.clock{display:flex;gap:8px;align-items:baseline}
.clock-value{font-variant-numeric:tabular-nums;font-weight:700}
.clock.warn{color:var(--warn);background:var(--warn-bg);padding:2px 8px;border-radius:6px}
.clock.over{color:var(--error)}
.segments{display:flex;flex-wrap:wrap;gap:3px;position:relative;margin:8px 0}
.segment{min-width:1.6rem;min-height:1.6rem;padding:0;border-radius:4px;border:1px solid var(--line);
 background:var(--bg);position:relative}
.segment.answered{background:var(--accent);border-color:var(--accent)}
.segment.flagged{box-shadow:inset 0 -4px 0 var(--warn)}
.segment.current{outline:2px solid var(--fg);outline-offset:1px}
.segment.ok{background:var(--ok);border-color:var(--ok)}
.segment.ko{background:var(--ko);border-color:var(--ko)}
.segment.part{background:var(--part);border-color:var(--part)}
.segment.blank{background:var(--bg)}
.segment-report{position:absolute;top:-6px;right:-4px;font-size:.7rem}
.time-cursor{position:absolute;top:-4px;bottom:-4px;width:2px;background:var(--fg)}
.pace{display:flex;align-items:center;gap:10px;margin:6px 0}
.pace-gauge{display:inline-block;width:8rem;height:.5rem;background:var(--line);border-radius:4px;overflow:hidden}
.pace-fill{display:block;height:100%;background:var(--accent)}
.pace-gauge.over .pace-fill{background:var(--warn)}
.live{min-height:0}
.confirm{border:2px solid var(--accent)}
.confirm .nav{display:flex;gap:8px;justify-content:flex-end;flex-wrap:wrap}
.question{margin:12px 0}
.question-head{display:flex;flex-wrap:wrap;align-items:baseline;gap:8px}
.question-head h2{margin:0;font-size:1.2rem}
.theme,.badge,.status-badge{font-size:.85rem;border:1px solid var(--line);border-radius:999px;padding:0 .6rem}
.badge.multi{border-color:var(--accent)}
.prose{margin:8px 0}
.prose img,.media{max-width:100%;height:auto}
figure.media{margin:8px 0}
.options{border:0;padding:0;margin:12px 0;display:flex;flex-direction:column;gap:6px;min-inline-size:0}
.option{display:flex;align-items:flex-start;gap:10px;padding:8px 10px;border:1px solid var(--line);border-radius:8px;
 cursor:pointer;background:var(--bg)}
.option.checked{border-color:var(--accent);box-shadow:inset 4px 0 0 var(--accent)}
.option .key{font-weight:700;min-width:1.4rem;font-family:ui-monospace,monospace}
.option-text p{margin:0}
.question-marks{display:flex;flex-wrap:wrap;gap:12px;align-items:center;margin:8px 0}
.flag.on{border-color:var(--warn);color:var(--warn)}
.report{display:inline-flex;gap:6px;align-items:center;cursor:pointer}
.report.on{color:var(--warn)}
.report-glyph{font-weight:700}
figure.code{margin:8px 0;border:1px solid var(--line);border-radius:8px;overflow:auto}
.code-lang{font-size:.75rem;padding:2px 8px;border-bottom:1px solid var(--line);color:var(--muted)}
figure.code pre{margin:0;padding:8px 0}
figure.code.fenced pre{padding:8px 10px}
figure.code .line{display:block;padding:0 10px}
figure.code .line.hl{background:var(--warn-bg)}
figure.code .ln{display:inline-block;width:2.5em;color:var(--muted);user-select:none}
.tok-keyword{color:var(--tok-keyword)}.tok-type{color:var(--tok-type)}.tok-function{color:var(--tok-function)}
.tok-string{color:var(--tok-string)}.tok-number{color:var(--tok-number)}.tok-constant{color:var(--tok-constant)}
.tok-comment{color:var(--tok-comment);font-style:italic}.tok-operator{color:var(--tok-operator)}.tok-plain{}
.formula-source{color:var(--warn);background:var(--warn-bg);padding:0 .2em;border-radius:3px}
.exam-nav{position:fixed;left:0;right:0;bottom:0;background:var(--card);border-top:1px solid var(--line);z-index:10}
.exam-nav-inner{max-width:52rem;margin:0 auto;padding:8px 16px;display:flex;justify-content:space-between;
 align-items:center;gap:8px}
.exam-nav-middle{display:flex;gap:8px}
.exam-nav [data-icon="shown"]>.label{display:inline}
@media (max-width:560px){.exam-nav [data-icon="shown"]{flex-direction:column;gap:0}
 .exam-nav [data-icon="shown"]>.label{font-size:.7rem}}
@media (max-width:400px){.exam-nav [data-icon="shown"]>.label{display:none}}
.unanswered-links,.flagged-links{margin:6px 0}
.submitted form{margin-top:12px}
.result-actions{display:flex;flex-direction:column;gap:8px}
.result-buttons{display:flex;gap:8px;align-items:center}
.score .big{font-size:2.2rem;font-weight:800;margin:0}
.appreciation{font-weight:600}
.counts .ok{color:var(--ok)}.counts .ko{color:var(--ko)}.counts .part{color:var(--part)}
.theme-bars{list-style:none;padding:0;display:grid;gap:6px}
.theme-bars li{display:grid;grid-template-columns:minmax(6rem,1fr) 2fr auto;gap:10px;align-items:center}
.bar{height:.6rem;background:var(--line);border-radius:4px;overflow:hidden}
.fill{display:block;height:100%}
.fill.acquired{background:var(--ok)}.fill.fragile{background:var(--part)}.fill.relearn{background:var(--ko)}
.actions{margin-top:10px}
.segmented{display:inline-flex;gap:0;margin:8px 0}
.segmented button{border-radius:0}
.segmented button:first-child{border-radius:8px 0 0 8px}.segmented button:last-child{border-radius:0 8px 8px 0}
.segmented button[aria-pressed="true"]{background:var(--accent);color:var(--accent-fg);border-color:var(--accent)}
.review-item{border-left:4px solid var(--line);padding-left:12px;margin:12px 0}
.review-item.ok{border-left-color:var(--ok)}.review-item.ko{border-left-color:var(--ko)}
.review-item.part{border-left-color:var(--part)}
.status-badge.ok{color:var(--ok)}.status-badge.ko{color:var(--ko)}.status-badge.part{color:var(--part)}
.review-options{list-style:none;padding:0}
.review-options li{display:flex;gap:8px;align-items:baseline;padding:4px 0}
.review-options li.right .mark{color:var(--ok)}.review-options li.wrong .mark{color:var(--ko)}
.tag,.chosen{font-size:.9em}
.answer-block{margin:10px 0}.answer-block h3{margin:4px 0;font-size:1rem}
.explanation{border-left:3px solid var(--line);padding-left:8px;color:var(--muted)}
.rule{font-weight:500}
.time.flagged{color:var(--warn)}
.nav{display:flex;gap:8px;align-items:center;flex-wrap:wrap;margin:10px 0}
button.understood.on{background:var(--ok);color:var(--bg);border-color:var(--ok)}
.ok-note{font-weight:600}
.editor-link{display:flex;flex-direction:column;gap:6px}
)CSS";

}  // namespace

// The order of rules in the text matters, because equal specificity lets the later rule win. In a
// window 380px wide, both the 560px and the 400px blocks for .exam-nav apply; the 400px one hides
// the labels only because it comes after the display:inline rule of the same specificity. On
// devices without hover, tips are removed with !important, since the hover and focus rules are
// more specific. The bottom bar is fixed and takes no room in the flow, so .exam keeps 96px of
// bottom padding; a taller bar needs more, or it covers the end of the page.
const ui::SharedText& player_stylesheet() {
    // Built on the first call and kept for the rest of the run, so later calls cost no new
    // construction. The language makes this first construction happen once even when several
    // threads arrive together. Being local to the function, the object also exists in time for a
    // caller that runs during static initialisation in another source file, which a
    // namespace-scope object would not guarantee. It is const because the same object goes to each
    // caller.
    static const ui::SharedText css{kCss};
    // Hands out the shared object itself, not a temporary, so a caller may keep the reference
    // across renders. It stays valid until static objects are destroyed at exit; code running in
    // the destructor of another static should not count on it.
    return css;
}

}  // namespace kiv::player
