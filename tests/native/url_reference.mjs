// Reads JSON lines [input, base or null] and answers each with Node's
// serialization of new URL(input, base), or null when Node refuses it.
import readline from 'node:readline';

const lines = readline.createInterface({ input: process.stdin });
for await (const line of lines) {
  if (!line) continue;
  const [input, base] = JSON.parse(line);
  let href = null;
  try {
    href = new URL(input, base ?? undefined).href;
  } catch {
    href = null;
  }
  process.stdout.write(JSON.stringify(href) + '\n');
}
