// Parses an SWF file with an independent parser (the npm package swf-parser) and fails when any tag,
// nested ones included, comes back unknown or unreadable. Prints one line per tag: depth, type, details.
// Usage: node check_swf.mjs <file.swf>
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

// As scripts/install-deps.sh chooses it; without a home folder, a folder of the checkout.
const cacheRoot =
  process.env.XDG_CACHE_HOME ||
  (process.env.HOME ? path.join(process.env.HOME, ".cache")
                    : path.join(path.dirname(new URL(import.meta.url).pathname), "..", "..", ".cache"));
const toolsDir = process.env.ZV_TEST_TOOLS_DIR || path.join(cacheRoot, "zentrova-test-tools");
const lib = path.join(toolsDir, "node_modules", "swf-parser", "lib", "index.mjs");
if (!fs.existsSync(lib)) {
  console.error(`The SWF check needs the npm package swf-parser in ${toolsDir} (scripts/install-deps.sh installs it).`);
  process.exit(3);
}
const { parseSwf, swf } = await import(pathToFileURL(lib).href);
const TagType = swf.TagType;

const bytes = fs.readFileSync(process.argv[2]);
let movie;
try {
  movie = parseSwf(new Uint8Array(bytes));
} catch (e) {
  console.error(`unreadable movie: ${e.message}`);
  process.exit(1);
}
const version = bytes[3];
let bad = 0;

function startsWith(data, offset, prefix) {
  return prefix.every((b, i) => data[offset + i] === b);
}

function walk(tags, depth) {
  for (const tag of tags) {
    const name = TagType[tag.type];
    let detail = "";
    if (tag.type === TagType.Raw) {
      console.log(`${depth} Raw`);
      console.error("unreadable tag (truncated header or body)");
      bad++;
      continue;
    }
    if (tag.type === TagType.RawBody) {
      // DefineBitsJPEG2 with the FF D9 FF D8 prefix is refused by this parser from version 8 on, although
      // players accept it; check its framing by hand instead.
      const d = tag.data;
      if (tag.code === 21 && version >= 8 && startsWith(d, 2, [0xff, 0xd9, 0xff, 0xd8, 0xff, 0xd8])) {
        console.log(`${depth} DefineBitmap id=${d[0] | (d[1] << 8)} jpeg-prefixed`);
        continue;
      }
      console.log(`${depth} RawBody code=${tag.code}`);
      console.error(`unknown or unreadable tag, code ${tag.code}`);
      bad++;
      continue;
    }
    if (tag.id !== undefined) detail += ` id=${tag.id}`;
    if (tag.type === TagType.DefineBitmap) detail += ` ${tag.width}x${tag.height} ${tag.mediaType}`;
    if (tag.type === TagType.DefineSprite) detail += ` frames=${tag.frameCount}`;
    if (tag.type === TagType.ExportAssets) detail += " " + tag.assets.map((a) => `${a.id}:${a.name}`).join(",");
    if (tag.type === TagType.PlaceObject) {
      detail += ` depth=${tag.depth}`;
      if (tag.characterId !== undefined) detail += ` char=${tag.characterId}`;
      if (tag.name !== undefined) detail += ` name=${tag.name}`;
    }
    if (tag.type === TagType.DefineGlyphFont || tag.type === TagType.DefineFont) {
      detail += ` name=${tag.fontName} glyphs=${tag.glyphs ? tag.glyphs.length : 0}`;
      if (tag.codeUnits) detail += ` codes=${tag.codeUnits.length}`;
      if (tag.layout) detail += ` ascent=${tag.layout.ascent} kernings=${tag.layout.kerning.length}`;
    }
    console.log(`${depth} ${name}${detail}`);
    if (tag.type === TagType.DefineSprite) walk(tag.tags, depth + 1);
  }
}

console.log(`header version=${version} frames=${movie.header.frameCount}`);
walk(movie.tags, 0);
process.exit(bad === 0 ? 0 : 1);
