import { cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MarkdownPreview } from '../../ui/editor/preview/MarkdownPreview';
import { renderPreview } from '../../ui/editor/preview/renderPreview';

// A clock that stands still: every text is rendered whole at once, however
// slow the first rendering is.
beforeEach(() => {
  vi.spyOn(performance, 'now').mockReturnValue(0);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function showPreview(content: string) {
  const onFilled = vi.fn();
  const rendered = render(<MarkdownPreview content={content} onFilled={onFilled} />);
  const page = rendered.container.querySelector('.markdown-preview') as HTMLElement;
  const show = (next: string) => rendered.rerender(<MarkdownPreview content={next} onFilled={onFilled} />);
  return { page, show, onFilled };
}

const notes = '# Notes\n\nFirst paragraph.\n\n```mermaid\ngraph TD\nA-->B\n```\n\nLast paragraph.\n';

describe('markdown preview', () => {
  it('shows the rendered text and follows every new text', () => {
    const { page, show } = showPreview(notes);
    expect(page.innerHTML).toBe(renderPreview(notes));
    const edits = [
      notes.replace('First', 'Changed'),
      notes.replace('First paragraph.\n\n', ''),
      `Intro.\n\n${notes}`,
      notes.replace('Last', '<div>\n\nLast').concat('\n</div>\n'),
      '',
      notes,
    ];
    for (const text of edits) {
      show(text);
      expect(page.innerHTML).toBe(renderPreview(text));
    }
  });

  it('keeps the elements of unchanged blocks and replaces a changed one', () => {
    const { page, show } = showPreview(notes);
    const [heading, first, code, last] = page.children;
    show(notes.replace('First', 'Changed'));
    expect(page.children[0]).toBe(heading);
    expect(page.children[2]).toBe(code);
    expect(page.children[3]).toBe(last);
    expect(page.children[1]).not.toBe(first);
    expect(page.children[1].textContent).toBe('Changed paragraph.');
  });

  it('drops what was added after a changed block and keeps what follows an unchanged one', () => {
    const { page, show } = showPreview(notes);
    const diagram = document.createElement('div');
    diagram.className = 'mermaid-container';
    page.querySelector('pre')?.after(diagram);
    const formula = document.createElement('div');
    formula.className = 'katex-block';
    page.children[1].after(formula);
    show(notes.replace('First', 'Changed'));
    expect(page.contains(diagram)).toBe(true);
    expect(page.contains(formula)).toBe(false);
    show(notes.replace('First', 'Changed').replace('Last', 'Final'));
    expect(page.contains(diagram)).toBe(true);
    show(notes.replace('A-->B', 'A-->C'));
    expect(page.contains(diagram)).toBe(false);
  });

  it('lets no script of the document into the page', async () => {
    const { page } = showPreview('<img src="x.png" onerror="alert(1)">\n\n<script>alert(2)</script>\n');
    expect(page.querySelector('script, [onerror]')).toBeNull();
    // The local image stays, shown through the app's origin.
    await vi.waitFor(() =>
      expect(page.querySelector('img')?.getAttribute('src')).toMatch(/^norvane:\/\/localhost\/local-file\/.*%2Fx\.png$/),
      { timeout: 15_000 },
    );
  });

  it('shows a long text from its start, a slice per frame, and follows an edit made meanwhile', () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame'] });
    // Every look at the clock finds 10 ms gone: a slice renders a few blocks.
    let now = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (now += 10));
    const long = Array.from({ length: 30 }, (_, k) => `## Part ${k}\n\nText of part ${k}.\n`).join('\n');
    const { page, show, onFilled } = showPreview(long);
    const first = page.children.length;
    expect(first).toBeGreaterThan(0);
    expect(page.innerHTML).toBe(renderPreview(long).slice(0, page.innerHTML.length));
    vi.advanceTimersToNextFrame();
    expect(page.children.length).toBeGreaterThan(first);
    const edited = long.replace('Text of part 1.', 'Edited.').replace('Text of part 28.', 'Also edited.');
    show(edited);
    expect(onFilled).not.toHaveBeenCalled();
    for (let frame = 0; frame < 100; frame++) vi.advanceTimersToNextFrame();
    expect(page.innerHTML).toBe(renderPreview(edited));
    // Once, when the end is there: the layout brings it to the editor's place.
    expect(onFilled).toHaveBeenCalledTimes(1);
    show(edited.replace('Edited.', 'Edited again.'));
    expect(onFilled).toHaveBeenCalledTimes(1);
  });

  it('keeps its links from taking the page elsewhere: a relative link does nothing, a fragment scrolls to its place', () => {
    const text = '<h2 id="part two">Part</h2>\n\n<a name="end">End</a>\n\n[go](home.md) [up](../notes/a.md) [part](#part%20two) [end](#end) [none](#missing) [web](https://example.com/) [mail](mailto:a@b.c)\n';
    const { page } = showPreview(text);
    const scrolled: Element[] = [];
    // jsdom lays nothing out and has no scrolling of its own.
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
    const clickLink = (label: string) => {
      const link = [...page.querySelectorAll('a')].find((a) => a.textContent === label)!;
      const click = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
      link.dispatchEvent(click);
      return click.defaultPrevented;
    };
    const cases = [
      { label: 'go', prevented: true, target: null },
      { label: 'up', prevented: true, target: null },
      { label: 'part', prevented: true, target: page.querySelector('h2') },
      { label: 'end', prevented: true, target: page.querySelector('a[name]') },
      { label: 'none', prevented: true, target: null },
      { label: 'web', prevented: false, target: null },
      { label: 'mail', prevented: false, target: null },
    ];
    for (const { label, prevented, target } of cases) {
      scrolled.length = 0;
      expect(clickLink(label), label).toBe(prevented);
      expect(scrolled, label).toEqual(target ? [target] : []);
    }
  });

  it('shows the body only: the front matter belongs to the host panel', () => {
    const matter = '---\ntitle: Field notes\ntags: [travel, 2026]\n---\n';
    const { page, show } = showPreview(`${matter}${notes}`);
    expect(page.innerHTML).toBe(renderPreview(notes));
    expect(page.querySelector('hr, h2')).toBeNull();
    show(`${matter}Changed.\n`);
    expect(page.innerHTML).toBe(renderPreview('Changed.\n'));
    // A rule and a heading that are not a front-matter block stay.
    show('---\n\n---\n');
    expect(page.innerHTML).toBe(renderPreview('---\n\n---\n'));
  });
});
