// Sharing the paper's link from the results, in English and French: through
// the share sheet, or copied to the clipboard when there is none (or it
// fails), with the candidate's name taken out of the link. Both are stubbed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram } from '../lib/host.mjs';
import { T, fixtures, player, textIs, tick } from './player.mjs';

const SHARE = {
  en: {
    button: 'Share this paper', sent: 'Shared.', copied: 'Link copied: paste it to share the paper.',
    unavailable: "Sharing is not available here: copy the page's address.",
  },
  fr: {
    button: 'Partager ce ZUV', sent: 'Partagé.', copied: 'Lien copié : collez-le pour partager le ZUV.',
    unavailable: "Le partage n'est pas disponible ici : copiez l'adresse de la page.",
  },
};

// share: what the share sheet does ('sent', 'abort', 'error' or absent);
// clipboard: whether writing the link there works. Each status differs from
// the one before it, so that every answer is seen.
const CASES = [
  { share: 'sent', clipboard: true, status: 'sent', via: 'share' },
  { share: 'abort', clipboard: true, status: null, via: null },  // and no fall back to the clipboard
  { share: 'error', clipboard: true, status: 'copied', via: 'clipboard' },
  { share: 'absent', clipboard: false, status: 'unavailable', via: null },
  { share: 'absent', clipboard: true, status: 'copied', via: 'clipboard' },
];

for (const lang of ['en', 'fr']) {
  const t = T[lang];
  const s = SHARE[lang];
  test(`sharing the paper's link from the results (${lang})`, async () => {
    const fx = fixtures();
    await withProgram(player(), `share-link-${lang}`, async ({ page }) => {
      await page.evaluate(() => {
        window.kivCase = { share: 'absent', clipboard: false };
        window.kivSent = [];
        Object.defineProperty(navigator, 'share', {
          configurable: true,
          get: () => (window.kivCase.share === 'absent' ? undefined : async (data) => {
            const how = window.kivCase.share;
            if (how === 'abort') throw new DOMException('dismissed', 'AbortError');
            if (how === 'error') throw new DOMException('refused', 'NotAllowedError');
            window.kivSent.push({ via: 'share', url: data.url, title: data.title });
          }),
        });
        Object.defineProperty(navigator, 'clipboard', {
          configurable: true,
          value: {
            writeText: async (text) => {
              if (!window.kivCase.clipboard) throw new DOMException('refused', 'NotAllowedError');
              window.kivSent.push({ via: 'clipboard', url: text });
            },
          },
        });
      });
      await page.waitForSelector('form.identify');
      assert.equal(await page.inputValue('#name'), 'Ana');
      await page.click('form.identify button[type=submit]');
      await page.waitForSelector('section.intro');
      await page.click('section.intro button.primary');
      await page.waitForSelector('#q-title');
      await tick(page, 0);
      await page.click('#finish');
      await page.getByRole('button', { name: t.handIn, exact: true }).click();
      await page.waitForSelector('section.review');
      const share = page.getByRole('button', { name: s.button, exact: true });
      for (const c of CASES) {
        const before = await page.evaluate(() => window.kivSent.length);
        await page.evaluate((k) => { window.kivCase = k; }, { share: c.share, clipboard: c.clipboard });
        await share.click();
        await textIs(page, '.result-actions p[role=status]', c.status ? s[c.status] : '');
        const sent = await page.evaluate(() => window.kivSent);
        assert.equal(sent.length, before + (c.via ? 1 : 0), JSON.stringify(c));
        if (!c.via) continue;
        const last = sent[sent.length - 1];
        assert.equal(last.via, c.via);
        // The paper's own address, without the name of whoever shares it.
        const link = new URL(last.url);
        assert.equal(link.searchParams.get('paper'), '/files/practice.kivpack');
        assert.equal(link.searchParams.has('name'), false);
        assert.equal(link.hash, '');
        if (c.via === 'share') assert.equal(last.title, await page.title());
      }
    }, {
      ready: 'main',
      files: { 'practice.kivpack': fx.bytes('practice.kivpack') },
      query: { paper: '/files/practice.kivpack', name: 'Ana', lang },
      locale: lang === 'fr' ? 'fr-FR' : 'en-US',
    });
  });
}
