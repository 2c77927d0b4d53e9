// The programs' durable store as the tests see it from outside: one file per
// key in the program's data folder, each a magic, the value's length, its
// CRC-32 and the value. Tests read what a program kept, write what a
// previous run would have left, and damage entries as a crash would.
import { existsSync, readFileSync, writeFileSync, renameSync, rmSync } from 'node:fs';
import { join } from 'node:path';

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

function crc32(bytes) {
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
