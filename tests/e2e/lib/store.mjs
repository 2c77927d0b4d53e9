// The programs' durable store as the tests see it from outside: one file per
// key in the program's data folder, each a magic, the value's length, its
// CRC-32 and the value. Tests read what a program kept, write what a
// previous run would have left, and damage entries as a crash would.
import { existsSync, readdirSync, readFileSync, writeFileSync, renameSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { inflateRawSync } from 'node:zlib';

const MAGIC = Buffer.from('KIVSTOR1', 'latin1');
const HEADER = 20;

const table = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

export function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = table[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The file name of a key: "/" and a leading "." escaped.
export function fileOfKey(dir, key) {
  let name = '';
  for (let i = 0; i < key.length; i++) {
    if (key[i] === '/') name += '%2F';
    else if (key[i] === '.' && i === 0) name += '%2E';
    else name += key[i];
  }
  return join(dir, name);
}

export function encodeEntry(value) {
  const v = Buffer.from(value);
  const head = Buffer.alloc(HEADER);
  MAGIC.copy(head, 0);
  head.writeBigUInt64LE(BigInt(v.length), 8);
  head.writeUInt32LE(crc32(v), 16);
  return Buffer.concat([head, v]);
}

// The value stored under the key (a Buffer), or null when absent or not whole.
export function readEntry(dir, key) {
  const file = fileOfKey(dir, key);
  if (!existsSync(file)) return null;
  const b = readFileSync(file);
  if (b.length <= HEADER || !b.subarray(0, 8).equals(MAGIC)) return null;
  const length = Number(b.readBigUInt64LE(8));
  if (length !== b.length - HEADER) return null;
  const value = b.subarray(HEADER);
  return crc32(value) === b.readUInt32LE(16) ? value : null;
}

export function readText(dir, key) {
  const v = readEntry(dir, key);
  return v === null ? null : v.toString('latin1');
}

export function writeEntry(dir, key, value) {
  writeFileSync(fileOfKey(dir, key), encodeEntry(value), { mode: 0o600 });
}

export function removeEntry(dir, key) {
  rmSync(fileOfKey(dir, key), { force: true });
}

// Every file of the store (the web view's own folder aside) with its size
// and times: two listings are equal when nothing was written in between.
export function storeListing(dir) {
  return readdirSync(dir).filter((n) => n !== 'web').sort()
    .map((n) => { const s = statSync(join(dir, n)); return `${n} ${s.size} ${s.mtimeMs} ${s.ctimeMs}`; });
}

// The store's folder replaced by a plain file, so that every write fails;
// mend() puts the folder back as it was.
export function breakStore(dir) {
  const aside = `${dir}.aside`;
  renameSync(dir, aside);
  writeFileSync(dir, 'not a folder');
  return {
    mend() {
      rmSync(dir, { force: true });
      renameSync(aside, dir);
    },
  };
}

// A .zuvz bundle made here: every entry STORED. `entries` maps names to bytes.
export function zipStored(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, data] of Object.entries(entries)) {
    const n = Buffer.from(name, 'utf8');
    const d = Buffer.from(data);
    const crc = crc32(d);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0); local.writeUInt16LE(20, 4); local.writeUInt16LE(0x0800, 6);
    local.writeUInt16LE(0, 8); local.writeUInt16LE(0, 10); local.writeUInt16LE(0x21, 12);
    local.writeUInt32LE(crc, 14); local.writeUInt32LE(d.length, 18); local.writeUInt32LE(d.length, 22);
    local.writeUInt16LE(n.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8); central.writeUInt16LE(0x21, 14);
    central.writeUInt32LE(crc, 16); central.writeUInt32LE(d.length, 20); central.writeUInt32LE(d.length, 24);
    central.writeUInt16LE(n.length, 28); central.writeUInt32LE(offset, 42);
    locals.push(local, n, d);
    centrals.push(central, n);
    offset += 30 + n.length + d.length;
  }
  const cd = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  const count = Object.keys(entries).length;
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(count, 8); end.writeUInt16LE(count, 10);
  end.writeUInt32LE(cd.length, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, cd, end]);
}

// The entries of a ZIP archive by name (STORED or DEFLATE), read through its
// central directory.
export function unzip(bytes) {
  const b = Buffer.from(bytes);
  let e = b.length - 22;
  while (e >= 0 && b.readUInt32LE(e) !== 0x06054b50) e--;
  if (e < 0) throw new Error('not a ZIP archive');
  const count = b.readUInt16LE(e + 10);
  let p = b.readUInt32LE(e + 16);
  const out = {};
  for (let i = 0; i < count; i++) {
    const method = b.readUInt16LE(p + 10);
    const size = b.readUInt32LE(p + 20);
    const nameLength = b.readUInt16LE(p + 28);
    const skip = nameLength + b.readUInt16LE(p + 30) + b.readUInt16LE(p + 32);
    const name = b.subarray(p + 46, p + 46 + nameLength).toString('utf8');
    const local = b.readUInt32LE(p + 42);
    const start = local + 30 + b.readUInt16LE(local + 26) + b.readUInt16LE(local + 28);
    const raw = b.subarray(start, start + size);
    out[name] = method === 8 ? inflateRawSync(raw) : raw;
    p += 46 + skip;
  }
  return out;
}

// The .zuv.md text of a stored draft.
export function paperOf(bundle) {
  const entries = unzip(bundle);
  const name = Object.keys(entries).find((n) => n.endsWith('.zuv.md'));
  return name ? entries[name].toString('utf8') : null;
}
