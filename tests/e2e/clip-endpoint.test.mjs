// The clip endpoint of the running program on its fixed loopback port.
// Every norvane binds that port at start, so tests/e2e/run runs this file
// alone, before the others: otherwise the port could belong to another
// file's program.
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { request } from 'node:http';
import { after, before, test } from 'node:test';
import { launchFor, poll, startDriver, stopDriver } from './harness.mjs';

const CLIP_PORT = 19876;

before(startDriver);
after(stopDriver);

// One request to the local clip endpoint over a fresh connection; answers
// the status, the headers and the body, or null when nothing listens.
function askClipEndpoint(method, target, headers = {}, body = '') {
  return new Promise((resolve) => {
    const call = request({ host: '127.0.0.1', port: CLIP_PORT, method, path: target, headers, agent: false }, (reply) => {
      let text = '';
      reply.setEncoding('utf8');
      reply.on('data', (chunk) => (text += chunk));
      reply.on('end', () => resolve({ status: reply.statusCode, headers: reply.headers, body: text }));
    });
    call.on('error', () => resolve(null));
    call.end(body);
  });
}

test('the running program answers the clip endpoint on 127.0.0.1:19876 and refuses clips from web pages', async (t) => {
  const app = await launchFor(t);
  await app.waitForAppRoot();
  // The answers below must come from this program, not from another one
  // that took the port first.
  const listening = `[Web Clipper] Server listening on http://127.0.0.1:${CLIP_PORT}\n`;
  await poll(async () => {
    const output = await app.stdout();
    if (output.includes(listening)) return true;
    const refused = output.split('\n').find((line) => line.includes('[Web Clipper] Failed to bind'));
    if (refused) throw new Error(`port ${CLIP_PORT} is not this program's (does another norvane run?): ${refused}`);
    return undefined;
  }, `this program listening on port ${CLIP_PORT}`);
  const health = await poll(async () => (await askClipEndpoint('GET', '/health')) ?? undefined, 'clip endpoint answering');
  assert.equal(health.status, 200);
  assert.equal(health.body, '{"status":"ok"}');
  assert.equal(health.headers['content-type'], 'application/json');
  assert.equal(health.headers['access-control-allow-origin'], '*');

  const clip = JSON.stringify({ title: 'From a page', url: 'https://example.com', content: 'x' });
  const refused = await askClipEndpoint('POST', '/clip', { Origin: 'https://example.com', 'Content-Length': Buffer.byteLength(clip) }, clip);
  assert.equal(refused.status, 403);
  assert.equal(refused.body, 'Forbidden');
  assert.deepEqual((await readdir(app.home)).filter((name) => name.endsWith('.md')), []);
});
