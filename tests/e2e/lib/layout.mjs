// Text that runs out of its box, measured from the page itself: the page
// scrolling sideways, an element whose box leaves the viewport, and a run of
// text wider than the block that holds it. What a box that scrolls or clips
// its own content holds (a code block, an ellipsis) is that box's business;
// hidden things (tips not shown, text for screen readers only) are skipped.
export async function overflowFindings(page) {
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const out = [];
    const doc = document.documentElement;
    const name = (el) => {
      const cls = typeof el.className === 'string' && el.className ? `.${el.className.trim().split(/\s+/).join('.')}` : '';
      return `${el.tagName.toLowerCase()}${el.id ? `#${el.id}` : ''}${cls}`;
    };
    const hidden = (el) => !el.checkVisibility({ visibilityProperty: true }) || el.closest('.sr-only, [aria-hidden="true"].tip');
    // Inside a box that scrolls or clips what it holds.
    const heldInside = (el) => {
      for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
        const s = getComputedStyle(a);
        // The program's root clips sideways as a last guard; what it clips is
        // cut off for the user, so it holds nothing in the sense meant here.
        if (a.classList.contains('app')) continue;
        if (s.overflowX !== 'visible' || s.position === 'fixed') return true;
      }
      return false;
    };
    const isInline = (el) => /^(inline|contents|math|ruby)/.test(getComputedStyle(el).display) && el.tagName !== 'math';
    const blockOf = (el) => { let b = el; while (b && b !== document.body && isInline(b)) b = b.parentElement; return b; };
    const slack = 1;
    if (doc.scrollWidth > width) {
      // Named with what reaches past the edge, hidden things too: a tip not
      // shown still widens the page.
      const past = [...document.body.querySelectorAll('*')].filter((el) => el.getBoundingClientRect().right > width + slack);
      out.push(`the page scrolls sideways: ${doc.scrollWidth} px for ${width} px (${past.slice(-4).map(name).join(', ')})`);
    }
    for (const el of document.body.querySelectorAll('*')) {
      if (hidden(el) || heldInside(el)) continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      if (r.left < -slack || r.right > width + slack) out.push(`${name(el)} spans ${Math.round(r.left)}..${Math.round(r.right)} px of ${width}`);
    }
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (!n.textContent.trim()) continue;
      const parent = n.parentElement;
      if (!parent || ['STYLE', 'SCRIPT'].includes(parent.tagName) || hidden(parent)) continue;
      // The text's own element may be the box that clips it (an ellipsis).
      if (getComputedStyle(parent).overflowX !== 'visible' || heldInside(parent)) continue;
      const block = blockOf(parent);
      const b = block.getBoundingClientRect();
      range.selectNodeContents(n);
      for (const r of range.getClientRects()) {
        if (r.width === 0) continue;
        if (r.right > b.right + slack || r.left < b.left - slack) {
          out.push(`text "${n.textContent.trim().slice(0, 40)}" runs ${Math.round(r.left)}..${Math.round(r.right)} px out of ${name(block)} (${Math.round(b.left)}..${Math.round(b.right)})`);
          break;
        }
      }
    }
    return out;
  });
}
